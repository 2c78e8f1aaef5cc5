#pragma once

#include <QString>

// What the user is told when `adb pair` did not pair. adb's own answer rarely says why: adb 34
// as Debian builds it prints "error: protocol fault (couldn't read status message): Success"
// whatever went wrong; other builds print "Failed: Unable to start pairing client." when the
// phone cannot be reached and "Failed: Wrong password or connection was dropped." when the
// code was wrong. So the address is also tried directly, and the answer and that attempt
// together name the reason.

// What a plain connection to the pairing address found.
enum class PairingReach {
    answered,    // something listens there: the code (or the port) was wrong
    refused,     // the phone is reachable but nothing listens: it is not in pairing mode
    unreachable, // no answer, no route, or the host name is unknown
    noPort,      // the address names no port
};

// Whether adb's answer already says the code was wrong (no need to try the address).
bool pairingAnswerNamesWrongCode(const QString &answer);

// The notice: "Couldn't pair with ADDRESS: " and the reason in plain words, with what to do;
// adb's answer follows when it is none of the texts above (so nothing it said is lost).
QString pairingFailure(const QString &address, const QString &answer, PairingReach reach);
