#pragma once

#include <juce_core/juce_core.h>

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

// Gives the pages the heap holds free back to the system (malloc_trim where the C library has
// it, nothing elsewhere). The heap keeps the pages it has freed: a listing of 100,000 files would
// otherwise be held on to for as long as the program runs.
//
// Threading: any thread; the browser calls it away from the message thread.
void SLC_TrimHeap();

// Puts a function in the place of the heap's own trim (null restores it): tests count the trims,
// benchmarks measure a browser that never trims. Tests and benchmarks only.
void SLC_SetHeapTrim(void (*trim)());

// When the pages a replaced listing, and the search that replaced it, leave free on the heap go
// back to the system. Given back, they cost the next long listing a page fault for each page it
// takes again: a folder of 100,000 files browsed again would wait about three quarters longer
// for its list. Kept, the next listing of that size takes them again. So they go back at once
// only when a long listing gives way to a much shorter one; when either listing is long
// otherwise, they are left to the next one until the browser has been idle for a while; two
// short listings leave too few to matter.
enum class SLC_TRIM
{
    none,     // short listings: nothing worth giving back
    now,      // at once, as the replaced listing is released
    whenIdle, // once the browser has been idle
};

// A listing of this many files or more is long: its names take a megabyte or more of the heap.
constexpr size_t kSLCLongListing = 10000;
// A listing at most this part of the one it replaces is much shorter.
constexpr size_t kSLCMuchShorter = 4;

inline SLC_TRIM SLC_TrimOnReplacing(size_t replaced, size_t replacing)
{
    if (replaced >= kSLCLongListing && replacing <= replaced / kSLCMuchShorter)
        return SLC_TRIM::now;
    return replaced >= kSLCLongListing || replacing >= kSLCLongListing ? SLC_TRIM::whenIdle : SLC_TRIM::none;
}

// The same as SLC_ReleaseFiles, then the pages the listing's names leave free go back to the
// system (SLC_TrimHeap).
inline void SLC_ReleaseFilesToTheSystem(std::vector<SLC_FILE_ITEM>& files)
{
    SLC_ReleaseFiles(files);
    SLC_TrimHeap();
}
