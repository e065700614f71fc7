#pragma once

#include <string>
#include <string_view>

#include <juce_core/juce_core.h>

// Names that go into a device IR, an IR file or a message to the device are stored one
// byte per character. Every such name passes through this one rule first, so that what
// is stored is exactly what the user sees: characters outside printable ASCII (0x20 to
// 0x7E) become '_', one for one, so the name keeps its length.
juce::String ZELName_ToPrintableAscii(const juce::String& name);

// The same rule for one character (or one byte of a stored name).
juce::juce_wchar ZELName_PrintableAsciiChar(juce::juce_wchar c);

// The 95 printable ASCII characters, space to tilde: what an editor of such a name accepts.
juce::String ZELName_PrintableAsciiCharacters();

// True when every character of the name is printable ASCII.
bool ZELName_IsPrintableAscii(const juce::String& name);

// A name for the screen (a slot, a list, a report): control characters (line breaks, tabs,
// escape and the other C0 and C1 codes) become '_', one for one; every other character
// stays, so names in any script show as they are.
juce::String ZELName_ForDisplay(const juce::String& name);

// The natural order of two names, the same as a.compareNatural(b) (letter case ignored,
// runs of digits by their value, whitespace runs as one), in fewer steps for names of ASCII
// characters: the browser sorts thousands of file names with it. Names with other characters
// go to compareNatural itself.
int ZELName_CompareNatural(const juce::String& a, const juce::String& b);

// A key for sorting many names by that order: for two names of ASCII only, comparing their
// keys with ZELName_CompareNaturalKeys gives the order ZELName_CompareNatural gives the names,
// as one byte comparison. A name with other characters has no key (false, key empty); compare
// it with ZELName_CompareNatural.
bool ZELName_NaturalKey(const juce::String& name, std::string& key);
int ZELName_CompareNaturalKeys(std::string_view a, std::string_view b);
