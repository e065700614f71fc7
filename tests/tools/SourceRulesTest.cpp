// Two rules of docs/architecture.md, read from the sources themselves: the code names the device
// models (ZELSysexMsg::MODEL_...) and never compares a model with its number, and the shell (the
// application object, the main window and their plumbing) is included by nothing below it, so
// that the dependencies run one way. Each rule is tried on lines that break it too.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
const juce::File kRepo(TONMIRA_REPO_DIR);

// A line of code: its file (relative to the repository), its number and its text without a `//`
// comment.
struct CodeLine
{
    juce::String file;
    int number = 0;
    std::string code;
};

std::vector<CodeLine> codeLinesOf(const juce::String& text, const juce::String& file)
{
    std::vector<CodeLine> lines;
    int number = 0;
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        ++number;
        const auto code = line.upToFirstOccurrenceOf("//", false, false);
        if (code.trim().isNotEmpty())
            lines.push_back({file, number, code.toStdString()});
    }
    return lines;
}

std::vector<CodeLine> codeLinesUnder(const juce::String& folder)
{
    std::vector<CodeLine> lines;
    for (const auto& entry : juce::RangedDirectoryIterator(kRepo.getChildFile(folder), true, "*.cpp;*.h"))
    {
        const auto file = entry.getFile();
        const auto found = codeLinesOf(file.loadFileAsString(), file.getRelativePathFrom(kRepo));
        lines.insert(lines.end(), found.begin(), found.end());
    }
    return lines;
}

// The lines that compare a model with the number of one (3, 6, 7 or 8, 127 for any model, 254 for
// none): `x == 7` or `7 != x` where x names a model (a model, getDeviceId(), ConnectedModel(),
// g_deviceId), and `case 3:` in a switch over one.
std::vector<juce::String> modelNumbersIn(const std::vector<CodeLine>& lines)
{
    static const std::string model = R"((\w*[Mm]odel\w*|\w*DeviceId\w*|g_deviceId)(\s*\(\s*\)|\.load\(\))?)";
    static const std::string number = R"((3|6|7|8|127|254)\b)";
    static const std::regex compared(model + R"(\s*[!=]=\s*)" + number + "|" + R"(\b)" + number +
                                     R"(\s*[!=]=\s*[\w:.>-]*?)" + model);
    static const std::regex switchOn(R"(\bswitch\s*\((.*)\))");
    static const std::regex modelName(model);
    static const std::regex numberCase(R"(\bcase\s+)" + number + R"(\s*:)");
    std::vector<juce::String> found;
    bool inModelSwitch = false;
    for (const auto& line : lines)
    {
        std::smatch m;
        if (std::regex_search(line.code, m, switchOn))
            inModelSwitch = std::regex_search(m[1].str(), modelName);
        else if (line.code.rfind('}', 0) == 0)
            inModelSwitch = false; // the function has ended
        if (std::regex_search(line.code, compared) ||
            (inModelSwitch && std::regex_search(line.code, numberCase)))
            found.push_back(line.file + ":" + juce::String(line.number) + ": " +
                            juce::String(line.code).trim());
    }
    return found;
}

// The shell: the application object, the main window and what only they use.
const juce::StringArray kShellHeaders{
    "MainAppWindow.h",        "TonmiraApplication.h",  "TonmiraHotKeys.h",
    "TonmiraKeyboardFocus.h", "TonmiraQuitSignals.h",  "TonmiraSingleInstance.h",
    "TonmiraTestLayout.h",    "TonmiraWindowFrames.h", "TonmiraXEventWake.h"};

bool isShellFile(const juce::String& file)
{
    const auto name = juce::File::createFileWithoutCheckingPath(file).getFileNameWithoutExtension();
    return name == "Main" || kShellHeaders.contains(name + ".h");
}

// The lines outside the shell that include a header of the shell.
std::vector<juce::String> shellIncludesIn(const std::vector<CodeLine>& lines)
{
    static const std::regex include(R"(^\s*#\s*include\s*"(?:[^"]*/)?([^"/]+)\")");
    std::vector<juce::String> found;
    for (const auto& line : lines)
    {
        std::smatch m;
        if (!isShellFile(line.file) && std::regex_search(line.code, m, include) &&
            kShellHeaders.contains(m[1].str()))
            found.push_back(line.file + ":" + juce::String(line.number) + ": " +
                            juce::String(line.code).trim());
    }
    return found;
}

juce::String joined(const std::vector<juce::String>& lines)
{
    juce::StringArray all;
    for (const auto& line : lines)
        all.add(line);
    return all.joinIntoString("\n");
}
} // namespace

// The rules on lines written for them: what each finds, and what it leaves alone.
TEST(SourceRulesTest, EachRuleFindsTheLinesThatBreakIt)
{
    const struct
    {
        const char* file;
        const char* text;
        int modelNumbers; // lines found by the model rule
        int shellIncludes;
    } cases[] = {
        {"Standalone/Source/A.cpp", "case 1: info.setTicked(central->getDeviceId() == 3); break;", 1, 0},
        {"Standalone/Source/A.cpp", "if (version.model != 254)", 1, 0},
        {"Standalone/Source/A.cpp", "if (7 == ZELSysexMsg::ConnectedModel())", 1, 0},
        {"Standalone/Source/A.cpp", "if (ZELSysexMsg::g_deviceId.load() == 127)", 1, 0},
        {"Standalone/Source/A.cpp", "switch (model)\n{\ncase 3: case 5: return 34;\n}", 1, 0},
        {"Standalone/Source/A.cpp",
         "switch (model)\n{\ncase ZELSysexMsg::MODEL_VANTOR: case 5: return 34;\n}", 0, 0},
        {"Standalone/Source/A.cpp", "switch (id)\n{\ncase 3: return 34;\n}", 0, 0},
        {"Standalone/Source/A.cpp", "if (getDeviceId() == ZELSysexMsg::MODEL_STELLIX) // not 7", 0, 0},
        {"Standalone/Source/A.cpp", "if (count == 3 && model == ZELSysexMsg::MODEL_BREVIK)", 0, 0},
        {"Standalone/Source/A.cpp", "eSMQueryDeviceModel = 3,", 0, 0},
        {"Standalone/Source/TonmiraDialog.cpp", "#include \"MainAppWindow.h\"", 0, 1},
        {"Standalone/Source/Panels/A.cpp", "#include \"../TonmiraApplication.h\"", 0, 1},
        {"Standalone/Source/TonmiraDialog.cpp", "#include \"TonmiraNames.h\"", 0, 0},
        {"Standalone/Source/TonmiraApplication.cpp", "#include \"MainAppWindow.h\"", 0, 0},
        {"Standalone/Source/Main.cpp", "#include \"TonmiraApplication.h\"", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto lines = codeLinesOf(c.text, c.file);
        EXPECT_EQ((int)modelNumbersIn(lines).size(), c.modelNumbers);
        EXPECT_EQ((int)shellIncludesIn(lines).size(), c.shellIncludes);
    }
}

TEST(SourceRulesTest, NoCodeComparesAModelWithItsNumber)
{
    for (const char* folder : {"Common_Source", "Standalone/Source"})
    {
        const auto lines = codeLinesUnder(folder);
        ASSERT_GT(lines.size(), 1000u) << folder;
        EXPECT_EQ(joined(modelNumbersIn(lines)), "");
    }
}

TEST(SourceRulesTest, NothingBelowTheShellIncludesIt)
{
    for (const char* folder : {"Common_Source", "Standalone/Source"})
    {
        const auto lines = codeLinesUnder(folder);
        ASSERT_GT(lines.size(), 1000u) << folder;
        EXPECT_EQ(joined(shellIncludesIn(lines)), "");
    }
}
