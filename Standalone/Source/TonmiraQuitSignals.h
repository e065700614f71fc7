#pragma once

#include <functional>

// Routes the operating system's quit signals (SIGINT, SIGTERM) to the message thread, so
// that they take the same quit path as the window's close button and nothing goes unsaved.
// The handlers only write a byte into a pipe that the message loop watches; the callback
// runs there. Install after the framework has set up its own handlers, which this replaces.
// One object at a time; destroying it puts the default handlers back.
//
// Threading: the handlers run in signal context on whichever thread the signal lands; they touch
// only the pipe's write end (an atomic descriptor) and write(). Everything else, the callback
// included, runs on the message thread.
class TonmiraQuitSignals
{
public:
    explicit TonmiraQuitSignals(std::function<void(int signalNumber)> onQuitRequest);
    ~TonmiraQuitSignals();

    bool isInstalled() const { return readFd >= 0; }

    // Makes the message loop run a pass, with no quit request: the Linux loop can take the
    // quit message inside a nested loop and then sleep with nothing left to wake it.
    void wakeMessageLoop();

private:
    void drain();

    std::function<void(int)> onQuitRequest;
    int readFd = -1;

    TonmiraQuitSignals(const TonmiraQuitSignals&) = delete;
    TonmiraQuitSignals& operator=(const TonmiraQuitSignals&) = delete;
};
