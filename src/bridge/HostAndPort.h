#pragma once

#include <QString>

#include <optional>

struct HostAndPort
{
    QString host;
    quint16 port = 0;
};

// "192.168.1.5:37123", "phone.local:37123" or "[fe80::1]:37123" split into host and port;
// none when the address names no port from 1 to 65535 or no host.
std::optional<HostAndPort> splitHostAndPort(const QString &address);
