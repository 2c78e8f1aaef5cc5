/*
 * Builds the note from up to three parts in a fixed order (the resume offset, the saved-as name,
 * then the items left behind by a move), joined by a middle dot.
 */
#include "model/transfer/DoneNote.h"

#include "model/transfer/PartialCopy.h"

#include <QStringList>

QString doneNote(const std::optional<QString> &savedAs, bool moved, qint64 itemsLeftOnPhone, qint64 resumedAt)
{
    QStringList parts;
    if (resumedAt > 0)
        parts << resumedNote(resumedAt);
    if (savedAs)
        parts << QStringLiteral("Saved as \u201C%1\u201D").arg(*savedAs);
    if (moved && itemsLeftOnPhone > 0) {
        // "Moved" stands in only when no saved-as part already opens the note. A move with 2 items
        // left and no new name gives "Moved · 2 new items left on the phone"; a plain done copy
        // gives an empty note.
        if (!savedAs)
            parts << QStringLiteral("Moved");
        parts << (itemsLeftOnPhone == 1 ? QStringLiteral("1 new item left on the phone")
                                        : QStringLiteral("%1 new items left on the phone").arg(itemsLeftOnPhone));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}
