/*
 * Declares the Qt test class for the bridge's text rules: quoting, summaries, parsers, name order
 * and sizing. Each slot ending in _data fills a table of rows, and QtTest then runs the slot of
 * the same name without the suffix once per row. Slots with no _data partner run once.
 */
#pragma once

#include <QObject>

// Pure text rules of the bridge: quoting, summaries, parsers, name order, sizing.
class TextRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Slots must stay private Q_SLOTS so QTest::qExec finds and runs them; a _data slot must keep
    // its partner's exact name with the suffix added, or its table is not used.
    void lastMeaningfulLine_data();
    void lastMeaningfulLine();
    void shellQuoteReachesShellAsOneWord_data();
    void shellQuoteReachesShellAsOneWord();
    // shellQuoteExamples, listingHidden, listingSortOrder, listingReadInPieces, phoneReport and
    // localSize have no table and run a single time.
    void shellQuoteExamples();
    void deviceList_data();
    void deviceList();
    void overNetwork_data();
    void overNetwork();
    void displayName_data();
    void displayName();
    void listedName_data();
    void listedName();
    void listingLine_data();
    void listingLine();
    void nameList_data();
    void nameList();
    void listingPaths_data();
    void listingPaths();
    void listingHidden();
    void listingSortOrder();
    void listingReadInPieces();
    void walkedFolder_data();
    void walkedFolder();
    void emptyListing_data();
    void emptyListing();
    void nameOrder_data();
    void nameOrder();
    void storageListing_data();
    void storageListing();
    void diskFree_data();
    void diskFree();
    void phoneReport();
    void phoneReportBattery_data();
    void phoneReportBattery();
    void installOutcome_data();
    void installOutcome();
    void parseStat_data();
    void parseStat();
    void folderSizeInBytes_data();
    void folderSizeInBytes();
    void localSize();
    void terminalEscapes_data();
    void terminalEscapes();
    void adbVersion_data();
    void adbVersion();
    void pairingRefusal_data();
    void pairingRefusal();
    void pairingFailure_data();
    void pairingFailure();
    void hostAndPort_data();
    void hostAndPort();
    void copyFailureReason_data();
    void copyFailureReason();
    void processIoText_data();
    void processIoText();
};
