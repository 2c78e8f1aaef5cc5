#pragma once

#include "bridge/PairingFailure.h"

#include <QString>

#include <QCoro/QCoroTask>

// Opens a plain TCP connection to `address` (host:port) and closes it again, to learn whether
// anything listens there; gives up after a few seconds (a phone on another network never
// answers).
QCoro::Task<PairingReach> probeAddress(QString address);
