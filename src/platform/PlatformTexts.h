#pragma once

#include <QString>

// The user-visible texts that name the desktop the program runs on, or state a fact true on
// one operating system only. Every other text is the same everywhere and lives where it is
// used. A text with "%1" takes one argument.
enum class PlatformText {
    computerPaneTitle,      // the left pane's title
    showInFileBrowser,      // the button and menu item that show items in the file browser
    preview,                // the context menu's preview of one file
    copyToComputer,         // the phone pane's context menu
    moveToComputer,         // the phone pane's context menu
    rootVolume,             // the Shortcuts entry for "/"
    copyToPhoneHelp,        // the four transfer buttons' help texts
    moveToPhoneHelp,
    moveToComputerHelp,
    copyToComputerHelp,
    screenshotHelp,         // the toolbar's screenshot button
    rescanHelp,             // the toolbar's rescan button, with its shortcut
    inComputerFolder,       // the name-clash question: "… already exist " + this + ". What should happen?"
    moveToPhoneMessage,     // %1: "3 items"
    moveToComputerMessage,  // %1: "3 items"
    sameNetworkHint,        // the Wi-Fi popover's hint
    plugInStep,             // the setup guide's third step
    folderNotReadable,      // a computer folder the user may not read
    folderAccessButton,     // the button under that text; empty: no button
    ntfsLocationReadOnly,   // a read-only NTFS location that is not a listed drive
    ntfsDriveReadOnly,      // %1: the drive's name in quotation marks
    driveReadOnly,          // %1: the drive's name in quotation marks, %2: its format
    ntfsDriveNotification,  // the body of "… connected" for a read-only NTFS drive
    ntfsDriveWarning,       // the drive bar's line in a folder on a read-only NTFS drive
    readOnlyMoveRefused,    // a move whose sources lie on a read-only drive
    adbMissing,             // how to get adb
    usbPermissionTitle,     // a phone the user's account may not open over USB
    usbPermissionText,
    usbPermissionRulesStep,
    usbPermissionGroupStep,
    count
};

QString platformText(PlatformText id);
