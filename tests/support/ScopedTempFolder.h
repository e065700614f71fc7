#pragma once

#include <juce_core/juce_core.h>

// A fresh folder under the system's temporary folder (a random name, so that test processes
// running side by side never share one), deleted with everything in it when
// the object goes.
class ScopedTempFolder
{
public:
    ScopedTempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("tonmira-test-" + juce::Uuid().toString(),
                                              "", false))
    {
        folder.createDirectory();
    }
    ~ScopedTempFolder() { folder.deleteRecursively(); }

    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    const juce::File& get() const { return folder; }
    // Always inside the folder: "./" keeps a name that begins with "~" from meaning the home folder.
    juce::File child(const juce::String& relativePath) const { return folder.getChildFile("./" + relativePath); }

    // Names of every file and folder directly inside, hidden ones included, sorted.
    juce::StringArray entries() const
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names;
    }

private:
    juce::File folder;
};
