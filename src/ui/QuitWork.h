#pragma once

#include <chrono>

class AppModel;

// How long a quit waits for the work it stopped to be tidied up: a cancelled copy is
// removed once the phone has stopped receiving it, a whole copy takes its name.
constexpr std::chrono::milliseconds quitGrace{8000};

// Between the end of the event loop and the exit of the process: every window is hidden, the
// model winds its work up (AppModel::finishForQuit) for at most `grace`, then every adb child
// that still runs is ended. What did not finish in time is left to the next start's sweep.
void finishWorkBeforeExit(AppModel *model, std::chrono::milliseconds grace = quitGrace);
