/*
 * Holds one table of user-visible texts for the system the program is built on and hands them out
 * by PlatformText id. The ROW macro keeps both systems' wording side by side in the source but
 * compiles in only one column. A compile-time check ties the table's row order to the enumeration,
 * so platformText can index by the id's numeric value. Texts are stored as UTF-8 literals, some
 * with typographic characters such as ellipses, arrows and curly quotes, and are turned into a
 * QString on each call.
 */
#include "platform/PlatformTexts.h"

#include <QtGlobal>

#include <array>

namespace {

// One table entry. The id is kept only so that inOrder can prove each row sits at its id's index;
// lookups never compare it.
struct Row
{
    PlatformText id;
    // A UTF-8 string literal with static storage. It may be empty, as on the system where a row
    // gives "" (folderAccessButton on Linux, usbPermissionTitle on macOS).
    const char *text;
};

// One row per text: its id, the macOS text, the Linux text. Only this system's column is
// compiled in.
#ifdef Q_OS_MACOS
#define ROW(id, onMac, onLinux) Row{PlatformText::id, onMac}
#else
// The other system's text is dropped unevaluated. Every row must still pass all three arguments
// for the macro to expand.
#define ROW(id, onMac, onLinux) Row{PlatformText::id, onLinux}
#endif

// Both the element type Row and the array's size are deduced from the rows. A missing row, an
// extra row or a row out of place fails the static_assert below.
constexpr std::array kTexts{
    ROW(computerPaneTitle, "This Mac", "This Computer"),
    ROW(showInFileBrowser, "Show in Finder", "Show in Folder"),
    ROW(preview, "Quick Look", "Preview"),
    ROW(copyToComputer, "Copy to Mac", "Copy to Computer"),
    ROW(moveToComputer, "Move to Mac…", "Move to Computer…"),
    ROW(rootVolume, "Macintosh HD", "File System"),
    ROW(copyToPhoneHelp, "Copy selected Mac files to the phone", "Copy selected computer files to the phone"),
    ROW(moveToPhoneHelp, "Move selected Mac files to the phone (originals go to the Trash)",
        "Move selected computer files to the phone (originals go to the Trash)"),
    ROW(moveToComputerHelp, "Move selected phone files to this Mac (originals are deleted from the phone)",
        "Move selected phone files to this computer (originals are deleted from the phone)"),
    ROW(copyToComputerHelp, "Copy selected phone files to this Mac folder",
        "Copy selected phone files to this folder on the computer"),
    ROW(screenshotHelp, "Take a screenshot of the phone screen and save it in the current Mac folder",
        "Take a screenshot of the phone screen and save it in the current folder on the computer"),
    ROW(rescanHelp, "Rescan devices and refresh both panes (⌘R)", "Rescan devices and refresh both panes (Ctrl+R)"),
    ROW(inComputerFolder, "in this Mac folder", "in this folder on the computer"),
    ROW(moveToPhoneMessage, "%1 will be copied to your phone, then the originals on this Mac go to the Trash.",
        "%1 will be copied to your phone, then the originals on this computer go to the Trash."),
    ROW(moveToComputerMessage, "%1 will be copied to this Mac, then the originals are deleted from your phone.",
        "%1 will be copied to this computer, then the originals are deleted from your phone."),
    ROW(sameNetworkHint, "Phone and Mac must be on the same Wi-Fi. Android 11+: Developer options → Wireless debugging.",
        "Phone and computer must be on the same Wi-Fi. Android 11+: Developer options → Wireless debugging."),
    ROW(plugInStep, "Plug the phone into the Mac with a USB cable.",
        "Plug the phone into the computer with a USB cable."),
    ROW(folderNotReadable,
        "macOS is blocking Tessary from reading this folder. Give Tessary “Full Disk Access” and reopen the app.",
        "Your user account doesn't have permission to read this folder. Its owner or an administrator can "
        "give you access."),
    ROW(folderAccessButton, "Open Full Disk Access Settings", ""),
    ROW(ntfsLocationReadOnly,
        "This location is on an NTFS volume. macOS can read NTFS but can't write to it, so you can copy files "
        "from it, but not onto it.",
        "This location is on an NTFS volume that is mounted read-only, so you can copy files from it, but not "
        "onto it. NTFS is mounted read-only when Windows left it hibernated or not shut down cleanly."),
    ROW(ntfsDriveReadOnly,
        "%1 is an NTFS drive. macOS can read NTFS but can't write to it, so you can copy files from this drive, "
        "but not onto it. To write to it you need a third-party NTFS driver, or you can reformat the drive as "
        "exFAT (this erases it).",
        "%1 is an NTFS drive mounted read-only, so you can copy files from this drive, but not onto it. Linux "
        "mounts NTFS read-only when Windows left the drive hibernated or not shut down cleanly, as its Fast "
        "Startup does: in Windows, turn off Fast Startup and shut down fully, then plug the drive in again."),
    ROW(driveReadOnly,
        "%1 (%2) is read-only, so you can copy files from it but not onto it. Check the drive for a small "
        "write-protect switch. If there isn't one, open Disk Utility and run First Aid on it: macOS often "
        "mounts a drive read-only after it was unplugged without ejecting.",
        "%1 (%2) is read-only, so you can copy files from it but not onto it. Check the drive for a small "
        "write-protect switch. If there isn't one, check its file system with your desktop's disk tool or "
        "fsck: Linux mounts a drive read-only when it finds errors, often after it was unplugged without "
        "ejecting."),
    ROW(ntfsDriveNotification, "NTFS drive: you can copy files from it, but macOS can't write to it.",
        "NTFS drive, mounted read-only: you can copy files from it, but not onto it."),
    ROW(ntfsDriveWarning, "NTFS is read-only on a Mac: you can copy from this drive, not onto it.",
        "This NTFS drive is mounted read-only: you can copy from it, not onto it."),
    ROW(readOnlyMoveRefused,
        "Files on a read-only drive (such as NTFS) can't be moved, because the originals can't be removed. Use "
        "Copy instead.",
        "Files on a read-only drive can't be moved, because the originals can't be removed. Use Copy instead."),
    ROW(adbMissing,
        "Tessary needs Android's adb tool. Run build.sh to bundle it into the app, or install it with:\n\n"
        "brew install android-platform-tools",
        "Tessary needs Android's adb tool. Install it with:\n\nsudo apt install adb"),
    ROW(usbPermissionTitle, "", "USB access needed"),
    ROW(usbPermissionText, "Re-plug the cable or restart USB debugging.",
        "Your user account may not use the phone's USB connection yet. Two steps allow it, once:"),
    ROW(usbPermissionRulesStep, "",
        "Install Android's device rules:\nsudo apt install android-sdk-platform-tools-common"),
    ROW(usbPermissionGroupStep, "",
        "Add yourself to the “plugdev” group, then log out and in again and re-plug the phone:\n"
        "sudo usermod -aG plugdev $USER"),
};

#undef ROW

// Runs at compile time. Each row's id must equal its index, and the row count must equal
// PlatformText::count, so every enumerator before count has exactly one row.
constexpr bool inOrder()
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        // PlatformText(i) is the enumerator with value i, which relies on the enumeration's
        // default numbering from 0 with no gaps.
        if (kTexts[i].id != PlatformText(i))
            return false;
    }
    // Without this check, a table shorter than the enumeration would pass the loop and leave the
    // last ids without rows.
    return kTexts.size() == std::size_t(PlatformText::count);
}
// A failed check stops the build, so the runtime lookup needs no check of its own that the rows
// are in order.
static_assert(inOrder(), "one row per PlatformText, in the enumeration's order");

} // namespace

// Placeholders such as %1 and %2 stay in the returned text, unfilled.
QString platformText(PlatformText id)
{
    // std::array::at checks bounds. An id outside 0 to count-1, count itself included, throws
    // std::out_of_range instead of reading past the table.
    return QString::fromUtf8(kTexts.at(std::size_t(id)).text);
}
