#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What one adb run keeps of a stream of its output for its result. A stream the caller takes
// as it arrives is not kept whole a second time: only its last lines stay, for the failure
// line. A stream that is kept whole may not pass `wholeCap`, which no answer a phone gives
// for real reaches (a screenshot is a few MB, a long listing is read as it arrives): past it
// the run fails with tooLongSentence() rather than take the memory.
class OutputCap
{
public:
    static constexpr qsizetype wholeCap = 64 * 1024 * 1024;
    static constexpr qsizetype tailBytes = 64 * 1024;

    enum class Keep { whole, tail };
    explicit OutputCap(Keep keep) : m_keep(keep) {}

    // Adds the next bytes; false (and nothing kept from then on) once a whole stream would
    // pass its cap.
    bool add(QByteArrayView bytes);
    bool overflowed() const { return m_overflowed; }
    const QByteArray &bytes() const { return m_bytes; }

    static QString tooLongSentence();

private:
    Keep m_keep;
    QByteArray m_bytes;
    bool m_overflowed = false;
};
