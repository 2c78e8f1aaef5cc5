// Linked into every test of the app's code. A model destroyed at the end of a test leaves its
// last adb runs to end on their own, and only the event loop notices that they have: the
// last test of a program may leave one whose coroutine then never resumes (and is reported as
// a leak). As the application object goes, the event loop sees every run end first (ending
// those that still run), and the runs' objects are deleted.
#include "bridge/ChildProcess.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>

namespace {

void letRunsEnd()
{
    ChildProcess::endAll(std::chrono::seconds(10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

__attribute__((constructor)) void registerRunsEnd()
{
    qAddPostRoutine(letRunsEnd);
}

}
