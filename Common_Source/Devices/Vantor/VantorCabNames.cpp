/*
 * Turns a cab name as the device stores it into display form. TokenizeString splits the name, each
 * token is rewritten by rules that may look at its neighbours, and the results are joined with
 * nothing added between them. Tokens exactly equal to a listed abbreviation keep their case; the
 * rest get fixed spellings or are title-cased.
 */
#include "VantorCabNames.h"

#include "ZELUtilities.h"

const char* const g_exclusionList[EXCLUSION_LIST_SIZE] = {
    "AA",  "AB",  "AC",  "ACB", "ADSR", "AFS", "AQ",  "AT",   "AX",  "BB",  "BBD", "BE",  "BF",  "BG",
    "BS",  "BQ",  "CA",  "CCV", "CE",   "CJ",  "CS",  "DC",   "EC",  "ECC", "EF",  "EL",  "EJ",  "EV",
    "ZEL", "FET", "FT",  "FW",  "GB",   "HBE", "HRM", "HV",   "II",  "IIC", "III", "IV",  "JM",  "JS",
    "JVM", "KSM", "KT",  "LED", "LD",   "LFO", "LV",  "ML",   "NR",  "OD",  "ODS", "OH",  "PI",  "PVH",
    "RCB", "RMS", "RNR", "RV",  "RW",   "SDD", "SE",  "SF",   "SLP", "SM",  "SV",  "TAF", "TB",  "TV",
    "TX",  "QV",  "US",  "USA", "USB",  "VI",  "VII", "VIII", "IX",  "XTC",
};

bool MatchesStringExclusionList(const juce::String& token)
{
    // This is a linear, case-sensitive scan of all 80 entries, so "ZEL" matches but "Zel" does
    // not.
    for (const char* abbreviation : g_exclusionList)
        if (token == juce::String(abbreviation))
            return true;
    return false;
}

namespace
{
bool isDigitsOnly(const juce::String& token) { return stringOnlyContainsNumeric(token, false, false); }

juce::String capitalised(const juce::String& token)
{
    juce::String out;
    bool firstLetterSeen = false;
    // Only ASCII letters change case: the first becomes upper case and every later one lower case.
    // So "MARSHALL" becomes "Marshall" and "V30" stays "V30", while digits, punctuation and
    // non-ASCII characters are copied unchanged.
    for (auto p = token.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (juce::CharacterFunctions::isLetter(c) && c < 0x80)
        {
            out += juce::String::charToString(firstLetterSeen ? juce::CharacterFunctions::toLowerCase(c)
                                                              : juce::CharacterFunctions::toUpperCase(c));
            firstLetterSeen = true;
        }
        else
        {
            out += juce::String::charToString(c);
        }
    }
    return out;
}

juce::String reformatToken(const juce::String& previous, const juce::String& token, const juce::String& next)
{
    // The exclusion check comes first, so an exact "US" after a number stays upper case, and only
    // other casings of it reach the suffix rule.
    if (MatchesStringExclusionList(token))
        return token;
    if (token == "W" && next == "/")
        return "w";
    if (previous == "'" && token == "S")
        return "s";
    // Between two digit-only tokens, as in "4" "X" "12", the X becomes a lower-case "x".
    if (token.equalsIgnoreCase("X") && isDigitsOnly(previous) && isDigitsOnly(next))
        return "x";
    for (const char* suffix : { "ST", "ND", "RD", "TH", "US" })
        if (token.equalsIgnoreCase(suffix) && isDigitsOnly(previous))
            return token.toLowerCase();
    if (token.equalsIgnoreCase("DB"))
        return "dB";
    if (token == "0" && previous.equalsIgnoreCase("stere"))
        return "o";
    if (token.equalsIgnoreCase("eigth"))
        return "Eighth";
    if (token.equalsIgnoreCase("quelvar"))
        return "Quelvar";
    if (token.equalsIgnoreCase("jmpre"))
        return "JMPre";
    return capitalised(token);
}
} // namespace

void ReformatString(juce::String& name)
{
    juce::StringArray tokens;
    TokenizeString(name, tokens);
    juce::String out;
    for (int i = 0; i < tokens.size(); ++i)
    {
        // The neighbours are the original tokens, not their rewritten forms. At either end, the
        // missing neighbour is an empty string.
        const juce::String previous = i > 0 ? tokens[i - 1] : juce::String();
        const juce::String next = i + 1 < tokens.size() ? tokens[i + 1] : juce::String();
        out += reformatToken(previous, tokens[i], next);
    }
    name = out;
}
