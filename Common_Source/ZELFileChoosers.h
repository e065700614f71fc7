#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <vector>

// The one seam through which shared code and the application ask the user for files and
// folders. The application shows the framework's choosers; tests install scripted answers.
class ZELFileChoosers
{
public:
    enum class Kind
    {
        Open,   // one or more existing files
        Save,   // a file to write (the chooser asks before an existing file is replaced)
        Folder, // an existing folder
    };

    struct Request
    {
        Kind kind = Kind::Open;
        juce::String title;
        juce::File start;         // the folder, or the file, where the chooser opens
        juce::String patterns;    // wildcards joined with ";", e.g. "*.wav;*.syx"; empty for any file
        bool multiple = false;    // Open only: several files may be chosen
    };

    virtual ~ZELFileChoosers() = default;

    // Shows the chooser and returns when the user has answered: the chosen files or folder,
    // none when the user cancelled. Runs on the message thread (a modal chooser).
    virtual juce::Array<juce::File> choose(const Request& request) = 0;
};

// The choosers in force: the framework's unless a test installed others.
ZELFileChoosers& ZELFileChoosers_Get();

// Installs choosers (null restores the framework's). For tests and start-up only.
void ZELFileChoosers_Set(ZELFileChoosers* choosers);

// The usual questions, answered through the choosers in force. Each returns false, leaving
// the out-argument alone, when the user cancels.
bool ZELFileChooser_OpenFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                             juce::File& chosen);
bool ZELFileChooser_OpenFiles(const juce::String& title, const juce::File& start, const juce::String& patterns,
                              juce::Array<juce::File>& chosen);
bool ZELFileChooser_SaveFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                             juce::File& chosen);
bool ZELFileChooser_ChooseFolder(const juce::String& title, const juce::File& start, juce::File& chosen);

// Answers every chooser from a script instead of asking anyone, and records what was asked.
// Each question takes the next answer, in order; with no answer left it is answered as
// cancelled. The answers can also come from a text file, one question per line, several files
// of one answer separated by "|", "cancel" or an empty line for a cancel; the file is read afresh
// at each question and its first line taken off, so a driver may append answers while the
// program runs.
class ZELScriptedFileChoosers : public ZELFileChoosers
{
public:
    ZELScriptedFileChoosers() = default;
    explicit ZELScriptedFileChoosers(const juce::File& answerFile);

    void addAnswer(const juce::Array<juce::File>& files);
    void addAnswer(const juce::File& file) { addAnswer(juce::Array<juce::File> { file }); }
    void addCancel() { addAnswer(juce::Array<juce::File>()); }

    juce::Array<juce::File> choose(const Request& request) override;

    // Every question asked so far, in order.
    std::vector<Request> asked() const;
    int answersLeft() const;

private:
    bool takeAnswerFromFile(juce::Array<juce::File>& answer);

    juce::File script;
    mutable juce::CriticalSection lock;
    std::deque<juce::Array<juce::File>> answers;
    std::vector<Request> questions;
};
