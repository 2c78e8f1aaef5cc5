#include "bridge/OutputCap.h"

bool OutputCap::add(QByteArrayView bytes)
{
    if (m_overflowed)
        return false;
    if (m_keep == Keep::whole) {
        if (m_bytes.size() + bytes.size() > wholeCap) {
            m_overflowed = true;
            m_bytes.clear();
            m_bytes.squeeze();
            return false;
        }
        m_bytes += bytes;
        return true;
    }
    if (bytes.size() >= 2 * tailBytes) {
        m_bytes.clear();
        bytes = bytes.last(2 * tailBytes);
    }
    m_bytes += bytes;
    // Trimmed once it holds twice the tail, so the copying stays a small share of the reads;
    // the tail starts at a line's start where it can.
    if (m_bytes.size() >= 2 * tailBytes) {
        qsizetype cut = m_bytes.size() - tailBytes;
        const qsizetype lineStart = m_bytes.indexOf('\n', cut);
        if (lineStart >= 0 && lineStart + 1 < m_bytes.size())
            cut = lineStart + 1;
        m_bytes.remove(0, cut);
    }
    return true;
}

QString OutputCap::tooLongSentence()
{
    return QStringLiteral("The phone's answer was too long (over %1 MB).").arg(wholeCap / (1024 * 1024));
}
