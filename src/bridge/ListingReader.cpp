/*
 * Parses an `ls -lALb` listing as it streams in. add cuts the bytes at line feeds and joins a line
 * split across calls in m_partial. take parses each whole line and stores the entry together with
 * its sort key. finish flushes the unterminated tail and the standard error lines, then sorts by
 * the stored keys. Once a bound is passed, fail replaces the result with a sentence and frees the
 * buffers, and take ignores all later lines.
 */
#include "bridge/ListingReader.h"

#include "bridge/Listing.h"
#include "common/FailureSentence.h"
#include "common/NameOrder.h"

#include <QLocale>

ListingReader::ListingReader(QString folder, bool showHidden)
    : m_folder(std::move(folder)), m_showHidden(showHidden)
{
}

void ListingReader::add(QByteArrayView bytes)
{
    // A line feed never occurs inside a UTF-8 sequence, so lines decode as the whole text would.
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0 && !m_failure; end = bytes.indexOf('\n', start)) {
        const QByteArrayView piece = bytes.sliced(start, end - start);
        // Bytes held from earlier calls count too, so a line fed in many small pieces is still
        // bounded.
        if (m_partial.size() + piece.size() > maxLineBytes) {
            fail(QStringLiteral("The phone listed a line of over %1 KB").arg(maxLineBytes / 1024));
        } else if (m_partial.isEmpty()) {
            // With nothing held, the line is parsed straight from the incoming view without being
            // copied.
            take(piece);
        } else {
            m_partial += piece;
            take(QByteArrayView(m_partial));
            m_partial.clear();
        }
        start = end + 1;
    }
    if (m_failure)
        return;
    // Example: with 60 KB already held, 5 KB more without a line feed passes the 64 KB bound and
    // fails.
    if (m_partial.size() + bytes.size() - start > maxLineBytes)
        fail(QStringLiteral("The phone listed a line of over %1 KB").arg(maxLineBytes / 1024));
    else
        m_partial += bytes.sliced(start);
}

void ListingReader::fail(const QString &reason)
{
    QString name = m_folder;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // Example: "/sdcard/Download/" gives "Download". "/" leaves an empty name, so the whole folder
    // is used instead.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    m_failure = failureSentence(QStringLiteral("list"), name.isEmpty() ? m_folder : name, reason);
    m_partial.clear();
    m_partial.squeeze();
    m_entries.clear();
    m_entries.squeeze();
    m_keys.clear();
    m_keys.shrink_to_fit();
}

QList<FileEntry> ListingReader::finish(const QString &errorText)
{
    // The last line may lack a line feed.
    take(QByteArrayView(m_partial));
    m_partial.clear();
    for (const QString &line : errorText.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        take(line);
    QList<FileEntry> entries = std::move(m_entries);
    // m_keys stays index-aligned with m_entries because take appends to both together.
    sortEntriesByKeys(entries, m_keys);
    m_entries.clear();
    m_keys.clear();
    return entries;
}

void ListingReader::take(QByteArrayView line)
{
    if (!line.isEmpty())
        take(QString::fromUtf8(line));
}

void ListingReader::take(const QString &line)
{
    if (m_failure)
        return;
    std::optional<FileEntry> entry = parseListingLine(line, m_folder, m_showHidden);
    if (!entry)
        return;
    // The bound is checked after parsing, so lines that name no entry do not count toward
    // maxEntries.
    if (m_entries.size() >= maxEntries)
        return fail(QStringLiteral("It holds more than %1 items").arg(QLocale(QLocale::English).toString(maxEntries)));
    m_keys.push_back(nameSortKey(entry->name));
    m_entries.append(std::move(*entry));
}
