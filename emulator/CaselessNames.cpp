/*
 * Computes the key under which two names count as one on the phone and the test for names FAT
 * refuses; pure ASCII and invalid UTF-8 both take a byte-wise lowercase path, and only valid
 * non-ASCII UTF-8 goes through Qt's normalisation and case mapping.
 */
#include "CaselessNames.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

std::string asciiFolded(std::string_view name)
{
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), asciiLower);
    return folded;
}

}

std::string foldedName(std::string_view name)
{
    // Pure ASCII skips decoding: "Notes.TXT" folds to "notes.txt".
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return asciiFolded(name);
    // Stateless: each call decodes the whole name on its own, so no partial character carries over
    // between names.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(name.data(), qsizetype(name.size())));
    if (decoder.hasError())
        return asciiFolded(name);
    // Upper case first: it maps in full ("ß" becomes "SS"), where Qt's case folding maps
    // one character to one.
    return text.normalized(QString::NormalizationForm_C).toUpper().toCaseFolded().toStdString();
}

bool isRefusedName(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above are never refused, so UTF-8 names pass.
        return byte < 0x20 || byte == 0x7f || std::string_view("\"*:<>?\\|").find(c) != std::string_view::npos;
    });
}
