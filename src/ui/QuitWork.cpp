#include "ui/QuitWork.h"

#include "bridge/ChildProcess.h"
#include "model/AppModel.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

struct WindUp
{
    QEventLoop loop;
    bool done = false;
};

// The state is shared: when the grace runs out first, this may still resume while the
// children are being ended.
QCoro::Task<> windUp(AppModel *model, std::shared_ptr<WindUp> state)
{
    co_await model->finishForQuit();
    state->done = true;
    state->loop.quit();
}

} // namespace

void finishWorkBeforeExit(AppModel *model, std::chrono::milliseconds grace)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    const auto state = std::make_shared<WindUp>();
    const QCoro::Task<> running = windUp(model, state);
    if (!state->done) {
        QTimer::singleShot(grace, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    ChildProcess::endAll(std::chrono::seconds(1));
}
