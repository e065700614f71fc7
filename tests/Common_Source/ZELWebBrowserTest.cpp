// The system's web browser as the application starts it: the first browser found on the PATH
// gets the document, the answer comes on the message thread, and the shell that started it is
// reaped whatever the browser did.

#include "MessagePump.h"
#include "ScopedTempFolder.h"
#include "TestSeams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// The PATH the browser is looked for on, for the life of the object.
class ScopedPath
{
public:
    explicit ScopedPath(const juce::File& folder) : old(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath() { setenv("PATH", old.c_str(), 1); }

private:
    std::string old;
};

// A browser of the given name on the folder that records the document it was given and ends
// with the status.
void fakeBrowser(const juce::File& folder, const juce::String& name, const juce::File& record, int status)
{
    const auto program = folder.getChildFile(name);
    ASSERT_TRUE(program.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\nexit "
                                            + juce::String(status) + "\n",
                                        false, false, "\n"));
    ASSERT_TRUE(program.setExecutePermission(true));
}

// The children of this process that have ended and not been reaped and go by one of the names:
// the shell is "sh" until it becomes the browser it found. Other children of the process are not
// the browser's business (the framework asks gsettings for the desktop's theme as the first
// window opens, and leaves it unreaped when it takes longer than 200 ms to answer).
int zombieChildren(const juce::StringArray& names)
{
    int zombies = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold blanks and brackets; the rest follows
        // the last bracket.
        const auto stat = entry.getFile().getChildFile("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf("(", false, false).upToLastOccurrenceOf(")", false, false);
        const auto rest = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false).trim(), " ", "");
        if (rest.size() > 1 && rest[0] == "Z" && rest[1].getIntValue() == (int) getpid() && names.contains(name))
            ++zombies;
    }
    return zombies;
}
} // namespace

TEST(SystemWebBrowserTest, TheFirstBrowserFoundOpensTheDocumentAndTheShellIsReaped)
{
    ASSERT_EQ(dynamic_cast<ScriptedWebBrowser*>(&ZELWebBrowser_Get()), nullptr) << "the system's browser";
    ScopedTempFolder folder;
    // A name a shell would split, expand or end early if it were not passed whole.
    const auto document = folder.child("the guide's $HOME `x` \"one\".html");
    ASSERT_TRUE(document.replaceWithText("<html></html>"));
    const auto record = folder.child("opened.txt");

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> browsers; // name, status it ends with
        bool opened;
        const char* taker; // the browser that got the document; null for none
    };
    const Case cases[] = {
        { "no browser at all", {}, false, nullptr },
        { "xdg-open opens it", { { "xdg-open", 0 }, { "firefox", 0 } }, true, "xdg-open" },
        { "xdg-open finds no browser (its status 3)", { { "xdg-open", 3 } }, false, "xdg-open" },
        { "no xdg-open: the next browser found", { { "firefox", 0 } }, true, "firefox" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScopedTempFolder bin;
        record.deleteFile();
        for (const auto& [name, status] : c.browsers)
            fakeBrowser(bin.get(), name, c.taker != nullptr && juce::String(name) == c.taker ? record : folder.child("other.txt"),
                        status);
        juce::StringArray shellNames { "sh" };
        for (const auto& [name, status] : c.browsers)
            shellNames.add(name);
        const ScopedPath path(bin.get());
        int answers = 0;
        bool opened = !c.opened;
        ZELWebBrowser_Get().open(document, [&](bool o) {
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
            ++answers;
            opened = o;
        });
        ASSERT_TRUE(pumpMessagesUntil([&] { return answers > 0; })) << "no answer";
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(zombieChildren(shellNames), 0) << "the shell is left unreaped";
        if (c.taker != nullptr)
            EXPECT_EQ(record.loadFileAsString(), document.getFullPathName());
        else
            EXPECT_FALSE(record.exists());
        EXPECT_FALSE(folder.child("other.txt").exists()) << "a second browser was started";
        dispatchMessagesFor(0);
        EXPECT_EQ(answers, 1);
    }
}
