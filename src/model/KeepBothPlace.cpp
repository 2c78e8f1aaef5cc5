/*
 * Moves a finished temporary copy to its destination name, or to the first free variant of that
 * name when it is taken. It returns the path it landed on, or the failure message.
 */
#include "model/KeepBothPlace.h"

#include "model/LocalSettle.h"
#include "model/transfer/Naming.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

PlacedFile placeKeepingBoth(const QString &temporary, const QString &destination)
{
    const QFileInfo target(destination);
    const QString folder = target.path();
    const QString name = target.fileName();
    QSet<QString> taken;
    QString candidate = name;
    for (;;) {
        const QString path = QDir(folder).filePath(candidate);
        const SettleOutcome outcome = settleLocal(temporary, path, false);
        switch (outcome.kind) {
        case SettleOutcome::Kind::settled:
            return {path, std::nullopt};
        case SettleOutcome::Kind::failed:
            return {QString(), outcome.message};
        case SettleOutcome::Kind::nameTaken:
            break;
        }
        // The folder is listed once, at the first clash. Each later clash only adds the refused
        // candidate, so uniqueName never proposes a name already tried.
        if (taken.isEmpty()) {
            const QStringList present =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            taken = QSet<QString>(present.cbegin(), present.cend());
        }
        taken.insert(candidate);
        candidate = uniqueName(name, taken);
    }
}
