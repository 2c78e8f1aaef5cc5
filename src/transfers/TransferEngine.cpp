// The engine's life: it belongs to one model, and what it leaves at its end.
#include "transfers/TransferEngine.h"

#include "model/AppModel.h"

TransferEngine::TransferEngine(AppModel &model) : m_model(model)
{
}

TransferEngine::~TransferEngine()
{
    // The kept partials' background digests stop with their adb runs.
    for (const CancelTokenPtr &token : std::as_const(m_partialDigests))
        token->cancel();
    // After a quit whatever did not finish in time is left to the next start's sweep: no adb
    // may start once the event loop has ended.
    if (!m_quitting)
        settleWithoutRows();
}
