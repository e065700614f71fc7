#pragma once

#include <juce_core/juce_core.h>

#if defined(__GLIBC__)
  #include <malloc.h>
#endif

#include <cstdint>
#include <vector>

// One entry of the grid list (ZelScrollableListCtrl). The caller creates, owns and deletes
// it; the list only copies from it while it builds its cells.
struct SLC_ITEM
{
    // When set, the cell's own in-place editing flag and editor limits replace the list's.
    struct RENAME_LIMITS
    {
        bool set = false;
        bool editable = false;
        int32_t maxLength = 0;       // 0: no limit
        juce::String allowedChars;   // empty: every character
    };

    juce::String number;             // number text shown at the cell's left
    juce::String name;               // name shown after the number; the sort key
    juce::String tooltip;
    uint32_t value = 0;              // the owner's value for the entry (an index, a preset number)
    bool italic = false;             // draw the name with the italic fonts
    bool drawIcon = false;           // draw the list's icon in the cell's icon strip
    bool dragEnabled = true;         // the cell may be dragged and may take cell drags
    bool dragActions[3] = { true, true, true }; // permit drag actions 3, 2 and 1, in that order
    bool allowDropInsertion = false; // drops of drag action 1 may land before or after the cell
    bool acceptFiles = true;         // the cell takes dropped files
    bool hasBackground = false;      // use background behind an unselected cell
    uint32_t background = 0;         // ARGB
    bool hasNumberBackground = false; // draw a rounded box behind the number text
    uint32_t numberBackground = 0;   // ARGB
    RENAME_LIMITS renameLimits;
};

// One file of a listing, as the IR browser keeps it and the grid list shows it (DisplayFiles):
// the file's name, the folder it lies in (with the separator at its end: one string that every
// file of the folder shares) and the owner's value. It stands for an SLC_ITEM with that name
// and value whose tooltip is the file's path; every other field keeps an item's default. A
// listing of 100,000 files so keeps each file's name once and each folder's path once.
struct SLC_FILE_ITEM
{
    juce::String name;
    juce::String folder;
    uint32_t value = 0;
    // The width of the name with one "W" after it in the font of the list that shows it
    // (ZelScrollableListCtrl::GetNameWidths), measured where the listing was made; -1 when not
    // measured.
    int nameWidth = -1;

    juce::String getPath() const { return folder + name; }
};

// Orders SLC_ITEM pointers by name for the framework's sorted arrays: natural comparison,
// in which runs of digits compare by their value, so "Cab 2" comes before "Cab 10".
struct SLCItemSortByName
{
    static int compareElements(const SLC_ITEM* a, const SLC_ITEM* b)
    {
        return a->name.compareNatural(b->name);
    }
};

// Asks for a string's text, and for its count and the heap's header just before it, ahead of
// their use. The names of a long listing lie apart on the heap: a pass over them that fetches
// each name some entries ahead does not wait for every one of them in turn.
inline void SLC_PrefetchText(const juce::String& text)
{
    const auto address = reinterpret_cast<uintptr_t>(text.toRawUTF8());
    __builtin_prefetch(reinterpret_cast<const void*>(address - 24));
    __builtin_prefetch(reinterpret_cast<const void*>(address));
}

// How many entries ahead such a pass fetches.
constexpr size_t kSLCPrefetchAhead = 24;

// Empties a file listing and gives its memory back, releasing the names in order, each fetched
// ahead.
inline void SLC_ReleaseFiles(std::vector<SLC_FILE_ITEM>& files)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (i + kSLCPrefetchAhead < files.size())
            SLC_PrefetchText(files[i + kSLCPrefetchAhead].name);
        files[i].name = juce::String();
    }
    std::vector<SLC_FILE_ITEM>().swap(files);
}

// The same for a long listing that another has replaced, away from the message thread: then the
// pages its names leave free on the heap go back to the system. The heap keeps the pages it has
// freed, so a listing of 100,000 files would otherwise be held on to, and another made beside
// it before it went, for as long as the program runs.
inline void SLC_ReleaseFilesToTheSystem(std::vector<SLC_FILE_ITEM>& files)
{
    SLC_ReleaseFiles(files);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
