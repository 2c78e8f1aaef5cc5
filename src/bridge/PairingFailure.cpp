/*
 * Turns adb's pairing answer and the result of a direct probe of the address into one notice. The
 * wrong-code reason wins when adb names it or when the probe found a listener. Otherwise the
 * probe's result picks between refused, missing port and unreachable. adb's own words are added
 * only when they carry something beyond the texts this code already recognises.
 */
#include "bridge/PairingFailure.h"

#include "bridge/TextLines.h"

namespace {

// adb's answers that carry no reason of their own beyond what the attempt finds.
bool saysNothingMore(const QString &answer)
{
    // An answer that is empty after trimming counts as saying nothing, as do the protocol-fault
    // text and the pairing-client text.
    const QString text = trimBlanks(answer.trimmed());
    return text.isEmpty() || text.startsWith(QLatin1String("error: protocol fault"))
        || text.contains(QLatin1String("Unable to start pairing client"));
}

} // namespace

bool pairingAnswerNamesWrongCode(const QString &answer)
{
    return answer.contains(QLatin1String("Wrong password"));
}

QString pairingFailure(const QString &address, const QString &answer, PairingReach reach)
{
    QString reason;
    // adb's wrong-password text is believed even when the probe found the port refused or
    // unreachable.
    if (pairingAnswerNamesWrongCode(answer) || reach == PairingReach::answered) {
        reason = QStringLiteral(
            "the phone did not accept the pairing code. Check the code and the port the phone shows "
            "under \u201CPair device with pairing code\u201D (both change each time that dialog opens) and try again.");
    } else if (reach == PairingReach::refused) {
        reason = QStringLiteral(
            "the phone is not in pairing mode at that address. On the phone, open Developer options \u203A "
            "Wireless debugging \u203A Pair device with pairing code, keep that dialog open, and use the "
            "address and port it shows.");
    } else if (reach == PairingReach::noPort) {
        reason = QStringLiteral(
            "the address needs the port the phone shows for pairing, as in 192.168.1.5:37123.");
    } else {
        reason = QStringLiteral(
            "the address can't be reached. Check that the phone and this computer are on the same "
            "network and that the address is the one the phone shows.");
    }
    QString notice = QStringLiteral("Couldn't pair with %1: %2").arg(address, reason);
    // The wrong-password text is never quoted, because the reason above already says it; any other
    // answer is quoted in its trimmed form.
    if (!pairingAnswerNamesWrongCode(answer) && !saysNothingMore(answer))
        notice += QStringLiteral(" adb said: \u201C%1\u201D").arg(trimBlanks(answer.trimmed()));
    return notice;
}
