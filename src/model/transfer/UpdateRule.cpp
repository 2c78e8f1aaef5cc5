/*
 * Decides, file by file, what an Update copies. updatePlan walks the source's file keys in sorted
 * order and first sets aside any key that a destination folder or file name blocks. updateChoice
 * then compares each remaining key with the destination's stamp, so the key goes into copies or
 * same, or is counted as kept newer. Afterwards withKept takes back from copies the keys the merge
 * left alone and counts them as changedMeanwhile. updateNote turns the finished plan into the
 * row's note.
 */
#include "model/transfer/UpdateRule.h"

#include <QLocale>

#include <algorithm>

namespace {

// Whether a file of the destination has the name of one of the folders above `key`.
bool folderNameTaken(const QString &key, const StampedInventory &destination)
{
    // Each slash after the first character ends one ancestor folder: for "a/b/c.jpg" it tests "a",
    // then "a/b". Starting the search at 1 keeps a leading slash from testing an empty prefix
    // here.
    for (qsizetype slash = key.indexOf(QLatin1Char('/'), 1); slash > 0; slash = key.indexOf(QLatin1Char('/'), slash + 1)) {
        if (destination.files.contains(key.left(slash)))
            return true;
    }
    // A destination file stored under the empty key sits above every non-empty key, so it blocks
    // them all. An empty key is not blocked by it.
    return destination.files.contains(QString()) && !key.isEmpty();
}

// A fixed English locale makes counts read the same on every system: 3465 becomes "3,465".
QString grouped(qint64 count)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(count);
}

} // namespace

UpdateChoice updateChoice(const FileStamp &source, const std::optional<FileStamp> &destination)
{
    if (!destination)
        return UpdateChoice::copy;
    // newer is the source's lead in modified time. With updateTimeSlack 2, a difference from -2 to
    // 2 falls through to the size test. A difference of 3 copies, and -3 keeps the destination.
    const qint64 newer = source.modified - destination->modified;
    if (newer > updateTimeSlack)
        return UpdateChoice::copy;
    if (newer < -updateTimeSlack)
        return UpdateChoice::destinationNewer;
    // Equal times but different sizes count as a changed file and are copied.
    return source.size == destination->size ? UpdateChoice::same : UpdateChoice::copy;
}

UpdatePlan updatePlan(const StampedInventory &source, const StampedInventory &destination)
{
    UpdatePlan plan;
    QStringList keys = source.files.keys();
    // Sorted so that copies and same come out in name order, whatever order keys() gives.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys)) {
        // A blocked key is only counted and never listed, so it is neither copied nor reported as
        // same.
        if (destination.folders.contains(key) || folderNameTaken(key, destination)) {
            ++plan.blocked;
            continue;
        }
        const auto there = destination.files.constFind(key);
        // A file missing at the destination becomes nullopt, which updateChoice always answers
        // with copy.
        const std::optional<FileStamp> existing = there == destination.files.cend() ? std::nullopt
                                                                                   : std::optional<FileStamp>(*there);
        switch (updateChoice(source.files.value(key), existing)) {
        case UpdateChoice::copy:
            plan.copies << key;
            break;
        case UpdateChoice::same:
            plan.same << key;
            break;
        case UpdateChoice::destinationNewer:
            ++plan.keptNewer;
            break;
        }
    }
    return plan;
}

UpdatePlan withKept(UpdatePlan plan, const QStringList &kept)
{
    for (const QString &key : kept)
        plan.changedMeanwhile += plan.copies.removeAll(key);
    return plan;
}

QString updateNote(const UpdatePlan &plan, bool isFolder)
{
    // A single file gets one reason, checked in this order: newer kept, then same, then blocked. A
    // plain copy gives an empty note.
    if (!isFolder) {
        if (plan.keptNewer > 0)
            return QStringLiteral("Kept the newer copy");
        if (!plan.same.isEmpty())
            return QStringLiteral("Already there");
        if (plan.blocked > 0)
            return QStringLiteral("Not copied: a folder has its name");
        return {};
    }
    QStringList parts;
    // The same and copied counts always appear, even at zero; the other three appear only when
    // non-zero. For example, same 3465, copies 1622 and keptNewer 1 give "3,465 already there ·
    // 1,622 copied · 1 newer copy kept".
    parts << grouped(plan.same.size()) + QStringLiteral(" already there");
    parts << grouped(plan.copies.size()) + QStringLiteral(" copied");
    if (plan.keptNewer > 0)
        parts << grouped(plan.keptNewer)
                + (plan.keptNewer == 1 ? QStringLiteral(" newer copy kept") : QStringLiteral(" newer copies kept"));
    if (plan.blocked > 0)
        parts << grouped(plan.blocked) + QStringLiteral(" not copied (a folder or file has the name)");
    if (plan.changedMeanwhile > 0)
        parts << grouped(plan.changedMeanwhile) + QStringLiteral(" not copied (changed at the destination meanwhile)");
    return parts.join(QStringLiteral(" \u00B7 "));
}
