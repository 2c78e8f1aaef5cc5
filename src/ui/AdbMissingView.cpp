/*
 * Fills the shared unavailable panel with a warning icon, a title and the platform's adb-missing
 * description, which the user can select.
 */
#include "ui/AdbMissingView.h"

#include "platform/PlatformTexts.h"

AdbMissingView::AdbMissingView(QWidget *parent) : UnavailablePanel(parent)
{
    setContent(QStringLiteral("exclamationmark.triangle"), QStringLiteral("adb not found"),
               platformText(PlatformText::adbMissing));
    setDescriptionSelectable(true);
}
