#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class TonmiraPreferences;
class TonmiraSession;
class TonmiraSessionOpener;

// The session document's commands (1000 to 1003): New, Open, Save and Save As. New and Open first
// offer to save unsaved changes and go on only when those were saved or given up; Open looks for
// the files that moved in the IR search paths before the session changes; Save of a session never
// saved is Save As. The folders chosen are kept in the preferences.
class TonmiraSessionCommands
{
public:
    // What the room needs of the window that owns it.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The session was replaced (New, a document opened): the panels follow it.
        virtual void sessionReplaced() = 0;
        // The session was saved to its file: the title loses its unsaved-changes mark.
        virtual void sessionSaved() = 0;
    };

    TonmiraSessionCommands(TonmiraSession& session, TonmiraPreferences& preferences, Owner& owner);
    ~TonmiraSessionCommands();

    void newSession();
    void loadSession();
    void saveSession(int commandId);
    // The opening of a session under way (its search, its reports), or null.
    TonmiraSessionOpener* getSessionOpener() const { return sessionOpener.get(); }

private:
    bool isOpening() const;
    // Offers to save the session's unsaved changes; false when the user cancels.
    bool saveChangesIfWanted();
    bool saveSessionTo(const juce::File& file);

    TonmiraSession& session;
    TonmiraPreferences& preferences;
    Owner& owner;
    std::unique_ptr<TonmiraSessionOpener> sessionOpener;
    // The opener's continuation holds a weak copy: it does nothing once the room has gone.
    std::shared_ptr<TonmiraSessionCommands*> self = std::make_shared<TonmiraSessionCommands*>(this);

    JUCE_DECLARE_NON_COPYABLE(TonmiraSessionCommands)
};
