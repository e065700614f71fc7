/*
 * Tests the scripted file choosers that answer the ZELFileChooser_* questions while installed
 * through ZELFileChoosers_Set. Answers are queued with addAnswer or addCancel, or read line by
 * line from a text file. Each question takes the next answer. A cancel, or a question with no
 * answer left, returns false and leaves the caller's output unchanged. The script also records
 * every question asked, with its kind, title, patterns and start file.
 */
#include "ScopedTempFolder.h"
#include "ZELFileChoosers.h"

#include <gtest/gtest.h>

namespace
{
// Installs the scripted choosers for the life of the object.
struct InstalledScript : ZELScriptedFileChoosers
{
    using ZELScriptedFileChoosers::ZELScriptedFileChoosers;
    InstalledScript() { ZELFileChoosers_Set(this); }
    // This constructor is written out because constructors brought in by the using-declaration
    // would not run this body, so they would skip ZELFileChoosers_Set.
    explicit InstalledScript(const juce::File& f) : ZELScriptedFileChoosers(f) { ZELFileChoosers_Set(this); }
    // Unregisters so that no later chooser call reaches this destroyed object.
    ~InstalledScript() override { ZELFileChoosers_Set(nullptr); }
};
} // namespace

TEST(ZELFileChoosersTest, QuestionsTakeTheScriptedAnswersInOrder)
{
    ScopedTempFolder tmp;
    const auto a = tmp.child("a.wav"), b = tmp.child("b.syx"), folder = tmp.child("irs");
    InstalledScript script;
    script.addAnswer({ a, b }); // two files for a one-file question: the first is taken
    script.addCancel();
    script.addAnswer({ a, b });
    script.addAnswer(folder);
    script.addAnswer(tmp.child("mix.cls"));

    // Seeded with a path so the test can tell whether the call wrote to it.
    juce::File one("/untouched");
    EXPECT_TRUE(ZELFileChooser_OpenFile("Load IR", tmp.get(), "*.wav;*.syx", one));
    EXPECT_EQ(one, a);

    juce::Array<juce::File> many { one };
    // After the cancel, many still holds the single file it was given.
    EXPECT_FALSE(ZELFileChooser_OpenFiles("Load IRs", tmp.get(), "*.wav", many)); // cancelled
    EXPECT_EQ(many, juce::Array<juce::File>({ a }));
    EXPECT_TRUE(ZELFileChooser_OpenFiles("Load IRs", tmp.get(), "*.wav", many));
    EXPECT_EQ(many, juce::Array<juce::File>({ a, b }));

    juce::File chosenFolder;
    EXPECT_TRUE(ZELFileChooser_ChooseFolder("Source", tmp.get(), chosenFolder));
    EXPECT_EQ(chosenFolder, folder);

    juce::File saved;
    EXPECT_TRUE(ZELFileChooser_SaveFile("Save Session", tmp.child("New Session.cls"), "*.cls", saved));
    EXPECT_EQ(saved, tmp.child("mix.cls"));

    // No answer left: cancelled.
    juce::File kept("/kept");
    // All five queued answers are used up, so this sixth question gets none.
    EXPECT_FALSE(ZELFileChooser_OpenFile("Again", tmp.get(), {}, kept));
    EXPECT_EQ(kept, juce::File("/kept"));

    const auto asked = script.asked();
    // The cancelled question and the one asked after the answers ran out are recorded too, which
    // makes six.
    ASSERT_EQ(asked.size(), 6u);
    struct Expected
    {
        ZELFileChoosers::Kind kind;
        const char* title;
        bool multiple;
    };
    const Expected expected[] = {
        { ZELFileChoosers::Kind::Open, "Load IR", false },  { ZELFileChoosers::Kind::Open, "Load IRs", true },
        { ZELFileChoosers::Kind::Open, "Load IRs", true },  { ZELFileChoosers::Kind::Folder, "Source", false },
        { ZELFileChoosers::Kind::Save, "Save Session", false }, { ZELFileChoosers::Kind::Open, "Again", false },
    };
    for (size_t k = 0; k < asked.size(); ++k)
    {
        EXPECT_EQ(asked[k].kind, expected[k].kind) << k;
        EXPECT_EQ(asked[k].title, expected[k].title) << k;
        EXPECT_EQ(asked[k].multiple, expected[k].multiple) << k;
    }
    EXPECT_EQ(asked[0].patterns, "*.wav;*.syx");
    // For a save, the suggested file is recorded as the start.
    EXPECT_EQ(asked[4].start, tmp.child("New Session.cls"));
}

TEST(ZELFileChoosersTest, AnswersCanComeFromAFileThatGrowsWhileTheProgramRuns)
{
    ScopedTempFolder tmp;
    const auto answers = tmp.child("answers.txt");
    // The lines are: two paths joined by " | " for one answer, an empty line, a relative path, and
    // "cancel".
    ASSERT_TRUE(answers.replaceWithText("/x/one.wav | /x/two.wav\n\nnot/absolute\ncancel\n"));
    InstalledScript script(answers);

    juce::Array<juce::File> files;
    EXPECT_TRUE(ZELFileChooser_OpenFiles("Load", tmp.get(), {}, files));
    EXPECT_EQ(files, juce::Array<juce::File>({ juce::File("/x/one.wav"), juce::File("/x/two.wav") }));

    juce::File one("/kept");
    EXPECT_FALSE(ZELFileChooser_OpenFile("Load", tmp.get(), {}, one)); // the empty line cancels
    EXPECT_FALSE(ZELFileChooser_OpenFile("Load", tmp.get(), {}, one)); // a relative path is no answer
    EXPECT_FALSE(ZELFileChooser_OpenFile("Load", tmp.get(), {}, one)); // "cancel" cancels
    EXPECT_EQ(one, juce::File("/kept"));
    // Each question removes the line it used, so after four questions the file is empty.
    EXPECT_TRUE(answers.loadFileAsString().isEmpty());
    EXPECT_FALSE(ZELFileChooser_OpenFile("Load", tmp.get(), {}, one)); // nothing left

    // The file is read again at the next question, so an answer written while the script is
    // installed is still taken.
    ASSERT_TRUE(answers.replaceWithText("/x/later.cls"));
    EXPECT_TRUE(ZELFileChooser_SaveFile("Save Session", tmp.get(), "*.cls", one));
    EXPECT_EQ(one, juce::File("/x/later.cls"));
}
