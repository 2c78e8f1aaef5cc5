/*
 * Reads the phone's answer record by record. Each header line is split into fields and checked
 * against what the command promises, and then exactly count bytes after the newline are taken as
 * the file's start. A malformed or short record ends the parsing; the records before it are kept.
 */
#include "thumbnails/HeadBatch.h"

#include <charconv>

namespace {

// A decimal number of up to 18 digits, optionally negative; nothing else.
std::optional<qint64> number(QByteArrayView text)
{
    // Text over 19 characters is refused before parsing. from_chars reports an error for any value
    // that does not fit in qint64, and that value is refused too.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    qint64 value = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // at != end rejects trailing text such as "12x". from_chars also accepts no leading '+' or
    // space.
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

} // namespace

QList<FileHead> parseHeads(QByteArrayView answer, qsizetype asked, qint64 limit)
{
    QList<FileHead> heads;
    const QByteArrayView marker(headMarker);
    qsizetype at = 0;
    while (at < answer.size() && heads.size() < asked) {
        // A header line is short: one much longer is not one.
        const qsizetype newline = answer.indexOf('\n', at);
        if (newline < 0 || newline - at > 80)
            break;
        const QList<QByteArrayView> fields = [&] {
            QList<QByteArrayView> parts;
            QByteArrayView line = answer.sliced(at, newline - at);
            // Splitting stops at five parts, which is enough to tell a line with extra fields from
            // a four-field header.
            while (!line.isEmpty() && parts.size() < 5) {
                const qsizetype space = line.indexOf(' ');
                parts.append(space < 0 ? line : line.first(space));
                line = space < 0 ? QByteArrayView() : line.sliced(space + 1);
            }
            return parts;
        }();
        if (fields.size() != 4 || fields.at(0) != marker)
            break;
        const std::optional<qint64> index = number(fields.at(1));
        const std::optional<qint64> size = number(fields.at(2));
        const std::optional<qint64> count = number(fields.at(3));
        // Records come in the order asked for, each once.
        if (!index || !size || !count || *index != heads.size() || *size < -1 || *count < 0
            || *count > limit || (*size < 0 && *count != 0) || (*size >= 0 && *count > *size))
            break;
        const qsizetype start = newline + 1;
        // A truncated answer leaves this record out rather than keeping part of its bytes.
        if (answer.size() - start < *count)
            break;
        heads.append(FileHead{qsizetype(*index), *size, answer.sliced(start, *count).toByteArray()});
        // The file's bytes may contain newlines themselves, so the count, not a newline search,
        // finds the next header.
        at = start + *count;
    }
    return heads;
}
