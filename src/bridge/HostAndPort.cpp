/*
 * Splits at the last colon, so a bracketed IPv6 host keeps its inner colons, and its brackets are
 * dropped.
 */
#include "bridge/HostAndPort.h"

std::optional<HostAndPort> splitHostAndPort(const QString &address)
{
    const QString text = address.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // No colon, or one at the start, leaves no host.
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return std::nullopt; // an IPv6 address without brackets: its port cannot be told apart
    bool isNumber = false;
    const uint port = text.mid(colon + 1).toUInt(&isNumber);
    // Example: "[fe80::1]:37123" gives "fe80::1" and 37123, while "host:0" and "host:70000" give
    // none.
    if (host.isEmpty() || !isNumber || port == 0 || port > 65535)
        return std::nullopt;
    return HostAndPort{host, quint16(port)};
}
