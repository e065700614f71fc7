/*
 * Shows file choosers through whichever ZELFileChoosers is installed. The window implementation
 * launches a chooser asynchronously and runs the message loop until it reports back. The helpers
 * build a Request, treat an empty result or a default File as a cancel, and hand back the files.
 * ZELScriptedFileChoosers answers from a queue filled by addAnswer, then from the lines of an
 * answer file, and records every request under one lock.
 */
#include "ZELFileChoosers.h"

#include "ZELModalLoop.h"

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class WindowFileChoosers final : public ZELFileChoosers
{
public:
    juce::Array<juce::File> choose(const Request& request) override
    {
        using Flags = juce::FileBrowserComponent::FileChooserFlags;
        int flags = 0;
        switch (request.kind)
        {
            case Kind::Open:
                // Multiple selection is offered only for Open; Save and Folder never offer it.
                flags = Flags::openMode | Flags::canSelectFiles | (request.multiple ? Flags::canSelectMultipleItems : 0);
                break;
            case Kind::Save:
                flags = Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
                break;
            case Kind::Folder:
                flags = Flags::openMode | Flags::canSelectDirectories;
                break;
        }
        juce::FileChooser chooser(request.title, request.start, request.patterns);
        bool chosen = false;
        // The callback only flags completion. The chooser lives on this frame, so its results are
        // read from it after the loop.
        chooser.launchAsync(flags, [&chosen](const juce::FileChooser&) { chosen = true; });
        // Should the application quit first, the chooser closes with this frame and calls nobody.
        if (!ZELModalLoop_RunUntil([&chosen] { return chosen; }))
            return {};
        return chooser.getResults();
    }
};

WindowFileChoosers g_windowChoosers;
std::atomic<ZELFileChoosers*> g_choosers { nullptr };

bool chooseOne(ZELFileChoosers::Kind kind, const juce::String& title, const juce::File& start,
               const juce::String& patterns, juce::File& chosen)
{
    ZELFileChoosers::Request request;
    request.kind = kind;
    request.title = title;
    request.start = start;
    request.patterns = patterns;
    const auto result = ZELFileChoosers_Get().choose(request);
    // A result whose first entry is the default File counts as cancelled, just as an empty one
    // does.
    if (result.isEmpty() || result.getFirst() == juce::File())
        return false;
    chosen = result.getFirst();
    return true;
}
} // namespace

ZELFileChoosers& ZELFileChoosers_Get()
{
    if (auto* c = g_choosers.load(std::memory_order_acquire))
        return *c;
    return g_windowChoosers;
}

void ZELFileChoosers_Set(ZELFileChoosers* choosers) { g_choosers.store(choosers, std::memory_order_release); }

bool ZELFileChooser_OpenFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                             juce::File& chosen)
{
    return chooseOne(ZELFileChoosers::Kind::Open, title, start, patterns, chosen);
}

bool ZELFileChooser_OpenFiles(const juce::String& title, const juce::File& start, const juce::String& patterns,
                              juce::Array<juce::File>& chosen)
{
    ZELFileChoosers::Request request;
    request.kind = ZELFileChoosers::Kind::Open;
    request.title = title;
    request.start = start;
    request.patterns = patterns;
    request.multiple = true;
    auto result = ZELFileChoosers_Get().choose(request);
    // Default Files are dropped first, so a result holding only them counts as cancelled and
    // chosen is left untouched.
    result.removeAllInstancesOf(juce::File());
    if (result.isEmpty())
        return false;
    chosen = result;
    return true;
}

bool ZELFileChooser_SaveFile(const juce::String& title, const juce::File& start, const juce::String& patterns,
                             juce::File& chosen)
{
    return chooseOne(ZELFileChoosers::Kind::Save, title, start, patterns, chosen);
}

bool ZELFileChooser_ChooseFolder(const juce::String& title, const juce::File& start, juce::File& chosen)
{
    return chooseOne(ZELFileChoosers::Kind::Folder, title, start, {}, chosen);
}

//==============================================================================
ZELScriptedFileChoosers::ZELScriptedFileChoosers(const juce::File& answerFile) : script(answerFile) {}

void ZELScriptedFileChoosers::addAnswer(const juce::Array<juce::File>& files)
{
    const juce::ScopedLock sl(lock);
    answers.push_back(files);
}

juce::Array<juce::File> ZELScriptedFileChoosers::choose(const Request& request)
{
    const juce::ScopedLock sl(lock);
    questions.push_back(request);
    juce::Array<juce::File> answer;
    // Queued answers are used first, in the order they were added. Only once they run out is the
    // answer file read; a missing or empty file leaves the answer empty, which callers take as a
    // cancel.
    if (!answers.empty())
    {
        answer = answers.front();
        answers.pop_front();
    }
    else
        takeAnswerFromFile(answer);
    // Anything but a multiple Open keeps just the first file; removeRange does nothing on an empty
    // answer.
    if (request.kind != Kind::Open || !request.multiple)
        answer.removeRange(1, answer.size());
    return answer;
}

bool ZELScriptedFileChoosers::takeAnswerFromFile(juce::Array<juce::File>& answer)
{
    if (script == juce::File() || !script.existsAsFile())
        return false;
    const auto text = script.loadFileAsString();
    if (text.isEmpty())
        return false;
    // Only the first line is used. A line reading cancel, with spaces allowed, gives an empty
    // answer but is still consumed.
    const auto line = text.upToFirstOccurrenceOf("\n", false, false).trimCharactersAtEnd("\r");
    const bool cancel = line.trim() == "cancel";
    // Entries are split on | and kept only when absolute, so the line /a/x.wav|notes|/a/y.wav
    // gives two files.
    for (const auto& path : juce::StringArray::fromTokens(cancel ? juce::String() : line, "|", ""))
        if (juce::File::isAbsolutePath(path.trim()))
            answer.add(juce::File(path.trim()));
    // Writes back everything after the first line, so each call consumes one line. A file with no
    // newline becomes empty, and later calls return false.
    script.replaceWithText(text.fromFirstOccurrenceOf("\n", false, false));
    return true;
}

std::vector<ZELFileChoosers::Request> ZELScriptedFileChoosers::asked() const
{
    const juce::ScopedLock sl(lock);
    return questions;
}

int ZELScriptedFileChoosers::answersLeft() const
{
    const juce::ScopedLock sl(lock);
    return (int) answers.size();
}
