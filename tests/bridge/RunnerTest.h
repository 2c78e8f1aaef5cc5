/*
 * Declares a Qt Test class whose private slots each check one behaviour of running a child
 * process: the event loop, arguments, output streams, cancellation, exit status, finding adb,
 * terminal and pipe readers, and process counters. QTest runs every private slot in declaration
 * order, and each name_data slot fills the table rows for the slot of the same name.
 */
#pragma once

#include <QObject>

/* Q_OBJECT lets moc list the private slots below, which is how QTest finds and calls them. */
class RunnerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eventLoopRunsWhileChildRuns();
    void argumentVectorReachesChildUnchanged();
    void largeInterleavedStreamsStayComplete();
    void splitCharacterIsKeptButNotPassedOn();
    void invalidBytesAreRepairedInText();
    void cancelledTokenEndsChild();
    void cancelDuringRunEndsChild();
    void statusAndSignal_data();
    void statusAndSignal();
    void missingAdbFailsEveryRun();
    void startErrorIsPassedOn();
    void lookupTakesFirstExecutableCandidate();
    void lookupIsOnceAcrossThreads();
    void defaultCandidatesNeverUsePath();
    void sdkCandidatesComeBeforeTheSystemAdb_data();
    void sdkCandidatesComeBeforeTheSystemAdb();
    void ownershipRule_data();
    void ownershipRule();
    void workingFolderAdbOnlyWhenNoOtherCouldPutIt_data();
    void workingFolderAdbOnlyWhenNoOtherCouldPutIt();
    void terminalModeGivesProgressLines();
    void terminalModeCancels();
    void terminalReaderKeepsEveryByteInOrder();
    void terminalReaderStopsWhileWaiting();
    void pipeReaderKeepsEveryByteInOrder();
    void pipeReaderDrainTakesWhatIsThere();
    void exitedChildIsNotWaitedForByWhatItLeftRunning();
    void startedGivesTheChildsProcessId();
    void processCountersFollowWrites();
};
