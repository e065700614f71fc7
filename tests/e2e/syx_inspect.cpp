// syx_inspect: prints what a device IR dump (.syx) holds, for the end-to-end tests that check
// what reached the device emulator or a file.
//
//   syx_inspect <file.syx>
//
// Prints, one per line: "model N" (the model byte of the messages), "cab N" (the cab number the
// dump is addressed to), "name <text>" (the 31 name characters, trailing blanks removed),
// "format XX" (the name's 32nd byte in hex: 80 for float samples, A0 for Quelvar data) and
// "words", followed by the 2048 words of the IR in upper-case hex, eight to a line. Exits with
// status 1, after one line on stderr, when the file cannot be read or is no device IR dump.

#include "IRUtilities.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: syx_inspect <file.syx>\n";
        return 2;
    }
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    juce::MemoryBlock dump;
    if (!file.loadFileAsData(dump))
    {
        std::cerr << "syx_inspect: cannot read " << file.getFullPathName() << "\n";
        return 1;
    }
    std::vector<uint32_t> words(2048, 0u);
    uint16_t cab = 0;
    if (dump.getSize() < 5 || !IR_UnpackSysexToUint(dump, words.data(), &cab))
    {
        std::cerr << "syx_inspect: not a device IR dump: " << file.getFullPathName() << "\n";
        return 1;
    }
    juce::String name;
    for (int i = 0; i < 31; ++i)
        name += juce::String::charToString((juce::juce_wchar) ((words[(size_t) i / 4] >> (8 * (i % 4))) & 0xFF));
    std::cout << "model " << (int) static_cast<uint8_t>(dump[4]) << "\n"
              << "cab " << cab << "\n"
              << "name " << name.trimEnd() << "\n"
              << "format " << juce::String::toHexString((int) (words[7] >> 24)).paddedLeft('0', 2).toUpperCase()
              << "\n"
              << "words\n";
    for (size_t i = 0; i < words.size(); ++i)
        std::cout << juce::String::toHexString((juce::int64) words[i]).paddedLeft('0', 8).toUpperCase()
                  << ((i % 8 == 7) ? "\n" : " ");
    return 0;
}
