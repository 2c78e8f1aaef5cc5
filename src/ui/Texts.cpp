/*
 * Composes user-facing strings from counts, devices and plans. Each function depends only on its
 * arguments and the platform text table. The phone-pane helpers chain: phoneInfoProblem defers to
 * phonePaneError for a phone not in the "device" state, and phonePaneError folds phonePaneGuide's
 * steps into numbered lines for a USB phone lacking permissions.
 */
#include "ui/Texts.h"

#include "common/ByteCount.h"
#include "common/Plural.h"
#include "common/ShownName.h"
#include "bridge/PhoneInfo.h"
#include "model/transfer/BackupPlan.h"
#include "platform/PlatformTexts.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace Texts {

QString updateHelp()
{
    return QStringLiteral("Copies only what is newer or missing there, and keeps what is the same or newer.");
}

QString conflictMessage(const QStringList &names, bool toPhone)
{
    QStringList shown;
    // For example, six names give "a, b, c, d and 2 more already exist …". The verb agrees with
    // the total count, not with how many names are listed.
    for (const QString &name : names.mid(0, 4))
        shown << shownName(name);
    QString listed = shown.join(QStringLiteral(", "));
    if (names.size() > 4)
        listed += QStringLiteral(" and %1 more").arg(names.size() - 4);
    return listed + QStringLiteral(" already ")
        + (names.size() == 1 ? QStringLiteral("exists") : QStringLiteral("exist"))
        + QLatin1Char(' ')
        + (toPhone ? QStringLiteral("on your phone") : platformText(PlatformText::inComputerFolder))
        + QStringLiteral(". What should happen?");
}

QString moveMessage(qsizetype count, bool toPhone)
{
    // The platform text has a placeholder that receives the count with its noun, e.g. "3 items".
    return platformText(toPhone ? PlatformText::moveToPhoneMessage : PlatformText::moveToComputerMessage)
        .arg(countOf(count, QStringLiteral("item"), QStringLiteral("items")));
}

QString backupMessage(const BackupPlan &plan)
{
    qint64 bytes = 0;
    // The plan's file sizes are summed before being formatted once.
    for (const BackupFile &file : plan.files)
        bytes += file.size;
    return countOf(plan.files.size(), QStringLiteral("new photo/video file"), QStringLiteral("new photo/video files"))
        + QStringLiteral(" (")
        + formatByteCount(bytes) + QStringLiteral(") will be copied to:\n") + plan.destination
        + QStringLiteral("\n\nFiles already backed up are skipped.");
}

QString footer(qsizetype shown, qsizetype total, qsizetype selected)
{
    // A selection takes precedence over a filter and counts against the total, e.g. "2 of 10
    // selected".
    if (selected > 0)
        return QStringLiteral("%1 of %2 selected").arg(selected).arg(total);
    if (shown == total)
        return countOf(total, QStringLiteral("item"), QStringLiteral("items"));
    // In the filtered case the verb agrees with the shown count, so exactly one shown row reads
    // "matches".
    return QStringLiteral("%1 of ").arg(shown) + countOf(total, QStringLiteral("item"), QStringLiteral("items"))
        + (shown == 1 ? QStringLiteral(" matches") : QStringLiteral(" match"));
}

std::optional<PaneGuide> phonePaneGuide(const std::optional<AndroidDevice> &device)
{
    // Only a device reached without the network whose state is exactly "no permissions" gets a
    // guide.
    if (!device || device->state != QLatin1String("no permissions") || device->overNetwork())
        return std::nullopt;
    QStringList steps{platformText(PlatformText::usbPermissionRulesStep),
                      platformText(PlatformText::usbPermissionGroupStep)};
    // Where adb never lists such a phone, the table has no steps for it.
    steps.removeAll(QString());
    // If the platform provides neither step, no guide is returned.
    if (steps.isEmpty())
        return std::nullopt;
    return PaneGuide{platformText(PlatformText::usbPermissionTitle), platformText(PlatformText::usbPermissionText),
                     steps};
}

std::optional<QString> phonePaneError(const std::optional<AndroidDevice> &device,
                                      const std::optional<QString> &listingError)
{
    // With no device or a ready one, the listing error (if any) is what the pane shows.
    if (!device || device->state == QLatin1String("device"))
        return listingError;
    const bool network = device->overNetwork();
    if (device->state == QLatin1String("unauthorized")) {
        if (network)
            return QStringLiteral("Unlock your phone and tap “Allow” on the debugging prompt (tick “Always allow”). "
                                  "If none appears, pair the phone again: Developer options → Wireless debugging → "
                                  "Pair device with pairing code.");
        return QStringLiteral("Unlock your phone and tap “Allow” on the USB debugging prompt (tick “Always allow”).");
    }
    if (network)
        return QStringLiteral("Device is ") + device->state
            + QStringLiteral(". Check that the phone is on the same Wi-Fi network as this computer and that "
                             "Wireless debugging is still on, then connect again.");
    // For a USB phone without permissions, the guide's text is followed by its steps numbered from
    // 1, each on a new line.
    if (const std::optional<PaneGuide> guide = phonePaneGuide(device)) {
        QString text = guide->text;
        for (qsizetype i = 0; i < guide->steps.size(); ++i)
            text += QStringLiteral("\n%1. ").arg(i + 1) + guide->steps.at(i);
        return text;
    }
    // Any other USB state gets a generic reconnect hint.
    return QStringLiteral("Device is ") + device->state
        + QStringLiteral(". Re-plug the cable or restart USB debugging.");
}

std::optional<QString> phoneInfoProblem(const std::optional<AndroidDevice> &device, const std::optional<PhoneInfo> &info)
{
    if (!device)
        return QStringLiteral("No phone is selected.");
    // A phone that is not ready reuses the pane's error text, with no listing error to fall back
    // on.
    if (device->state != QLatin1String("device"))
        return phonePaneError(device, std::nullopt);
    // A phone that could not be asked reports nothing at all.
    if (info && info->manufacturer.isEmpty() && info->model.isEmpty() && info->androidVersion.isEmpty()
        && !info->batteryLevel)
        return QStringLiteral("The phone did not answer. Check that it is unlocked and connected, then open this again.");
    // Info not yet received is not reported as a problem.
    return std::nullopt;
}

QString deleteTitle(bool phoneSide, qsizetype count)
{
    const QString items = countOf(count, QStringLiteral("item"), QStringLiteral("items"));
    // Phone-side deletions are permanent, while computer-side ones move items to the trash.
    if (phoneSide)
        return QStringLiteral("Delete ") + items + QStringLiteral(" from your phone? This cannot be undone.");
    return QStringLiteral("Move ") + items + QStringLiteral(" to the Trash?");
}

QString percent(double progress)
{
    const double clamped = std::clamp(progress, 0.0, 1.0);
    // Truncates rather than rounds: 0.999 gives "99%". Values outside 0…1 are clamped first, so
    // 1.5 gives "100%".
    return QString::number(static_cast<int>(clamped * 100.0)) + QLatin1Char('%');
}

QString temperature(double celsius)
{
    return QString::asprintf("%.1f", celsius) + QStringLiteral(" °C");
}

QString storageCaption(qint64 total, qint64 free)
{
    // Used space is total minus free.
    return formatByteCount(total - free) + QStringLiteral(" used of ") + formatByteCount(total)
        + QStringLiteral(" — ") + formatByteCount(free) + QStringLiteral(" free");
}

QString plainToolTip(const QString &text)
{
    // Only text that Qt would guess to be rich text is converted; anything else passes unchanged.
    return Qt::mightBeRichText(text) ? wrappedToolTip(text) : text;
}

QString wrappedToolTip(const QString &text)
{
    // WhiteSpaceNormal lets the tooltip wrap, and the conversion escapes markup characters so the
    // text shows as typed.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString buttonText(const QString &text)
{
    // For example, "A&B" becomes "A&&B", which a button shows as "A&B" with no shortcut underline.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace Texts
