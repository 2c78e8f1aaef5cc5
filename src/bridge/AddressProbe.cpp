/*
 * Reports whether anything answers at a host:port address by opening a TCP connection for at most
 * three seconds and aborting it at once.
 */
#include "bridge/AddressProbe.h"

#include "bridge/HostAndPort.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <QCoro/QCoroSignal>

#include <chrono>

using namespace std::chrono_literals;

QCoro::Task<PairingReach> probeAddress(QString address)
{
    // An address without a port gives noPort, with no connection attempted.
    const std::optional<HostAndPort> target = splitHostAndPort(address);
    if (!target)
        co_return PairingReach::noPort;
    QTcpSocket socket;
    socket.connectToHost(target->host, target->port);
    const QDeadlineTimer deadline(3s);
    // Waits on stateChanged until the socket is connected or back to unconnected, each wait
    // bounded by what is left of the deadline.
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left <= 0ms)
            break;
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
    }
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.abort();
        co_return PairingReach::answered;
    }
    // Refused means the host answered but nothing listens on that port; a timeout or any other
    // error counts as unreachable.
    const bool refused = socket.error() == QAbstractSocket::ConnectionRefusedError;
    socket.abort();
    co_return refused ? PairingReach::refused : PairingReach::unreachable;
}
