#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// One running copy of the application per user.
//
// The running copy holds an exclusive lock on a file in the user's settings folder (the
// operating system lets go of it when the process ends, also by a crash) and listens on a
// local socket in that folder, which is closed to other users. A copy started while the lock is
// held connects, sends one fixed message and ends; the running copy hears it on the message
// thread. Anything else sent to the socket is ignored, and so is a connection from another user.
//
// The listening costs nothing while nobody calls: the socket is one more file the message loop
// waits on, with no thread and no timer of its own.
class TonmiraSingleInstance
{
public:
    enum class Claim
    {
        First,      // this is the only copy: it holds the lock and listens
        Announced,  // another copy runs and has been told; this one should end
        Unguarded,  // the folder or the lock cannot be had: run without the rule
    };

    static constexpr const char* kAnnouncement = "Tonmira 3: another instance was started";
    // Connections the first copy keeps open at once while they have not said all; a further one
    // closes the oldest.
    static constexpr int kMaxOpenCallers = 8;

    // folder: where the lock and the socket live (the settings folder). onAnotherInstance runs on
    // the message thread of the first copy, once per announcement.
    TonmiraSingleInstance(const juce::File& folder, std::function<void()> onAnotherInstance);
    ~TonmiraSingleInstance();

    // Takes the lock and starts listening, or tells the copy that holds it. A copy that holds
    // the lock but has not opened its socket yet is waited for, at most announceTimeoutMs.
    Claim claim(int announceTimeoutMs = 1500) { return claim(announceTimeoutMs, false); }

    // True while the first copy's socket is open and heard.
    bool isListening() const;

    juce::File getLockFile() const { return folder.getChildFile(".instance-lock"); }
    juce::File getSocketFile() const { return folder.getChildFile(".instance-socket"); }

    // Connects to the socket of the copy that listens in the folder and sends the bytes; false
    // when nobody listens there. The second copy's announcement, and a test's foreign caller.
    static bool sendToListener(const juce::File& folder, const void* data, size_t size);

private:
    class Listener;

    Claim claim(int announceTimeoutMs, bool retried);
    bool announce(int timeoutMs);

    juce::File folder;
    std::function<void()> onAnotherInstance;
    int lockFd = -1;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_NON_COPYABLE(TonmiraSingleInstance)
};
