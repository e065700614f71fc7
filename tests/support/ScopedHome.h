#pragma once

#include "ScopedTempFolder.h"

#include <cstdlib>

// Points HOME at a fresh, empty folder for the life of the object, so that the settings
// file and every folder derived from the home folder are the test's own.
class ScopedHome
{
public:
    ScopedHome() : previous(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "")
    {
        setenv("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (previous.isEmpty())
            unsetenv("HOME");
        else
            setenv("HOME", previous.toRawUTF8(), 1);
    }

    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    const juce::File& get() const { return home.get(); }
    juce::String path() const { return home.get().getFullPathName(); }

private:
    juce::String previous;
    ScopedTempFolder home;
};
