#include "TonmiraWorkerThread.h"

#include "ZELAlerts.h"

TonmiraWorkerThread::TonmiraWorkerThread(const juce::String& name) : juce::Thread(name) {}

TonmiraWorkerThread::~TonmiraWorkerThread()
{
    // Each derived destructor stops the thread before its own members go; this is the
    // last guard for a worker that never ran.
    stopWorker();
}

bool TonmiraWorkerThread::startWorker()
{
    if (isThreadRunning())
        return false;

    runFlag.store(true);
    return startThread();
}

void TonmiraWorkerThread::stopWorker()
{
    runFlag.store(false);
    // A negative time-out waits for as long as the thread needs; it is never killed.
    stopThread(-1);
}

void TonmiraWorkerThread::setPendingAlert(const juce::String& title, const juce::String& message)
{
    const juce::ScopedLock sl(alertLock);
    if (alertMessage.isEmpty())
    {
        alertTitle = title;
        alertMessage = message;
    }
}

bool TonmiraWorkerThread::hasPendingAlert() const
{
    const juce::ScopedLock sl(alertLock);
    return alertMessage.isNotEmpty();
}

void TonmiraWorkerThread::showPendingAlerts()
{
    juce::String title, message;
    {
        const juce::ScopedLock sl(alertLock);
        title = alertTitle;
        message = alertMessage;
        alertTitle.clear();
        alertMessage.clear();
    }

    if (message.isNotEmpty())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, title, message);
}
