// Goal table, the DSP section: the series mix, the re-chain, the resampler, the live filter,
// the folder scan and the transform itself.

#include "GoalTable.h"

namespace
{
using bench::GOAL;

std::vector<GOAL> rows()
{
    std::vector<GOAL> g;
    g.push_back({ "1  series mix, 8 slots, every IR new", "BM_Series_Ours/every_ir_new:1", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 1.3 });
    g.push_back({ "   series mix, 8 slots, all kept", "BM_Series_Ours/every_ir_new:0", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 0 });
    g.push_back({ "   engine series remix+plot, every IR new", "BM_Remix_SeriesMix8AllNew", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "   engine series remix+plot, all kept", "BM_Remix_SeriesMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "2  re-chain 8 slots (min phase) + series mix", "BM_Remix_RechainAndMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 45 });
    for (const char* rate : { "44100", "88200", "96000", "192000" })
        g.push_back({ std::string(rate == std::string("44100") ? "   " : "3  ") + "resampler " + rate + " Hz -> 8192 at 48 kHz",
                      std::string("BM_Resample_Tonmira/rate:") + rate, std::string("BM_Resample_SoxrVHQ/rate:") + rate,
                      "soxr VHQ one-shot", rate == std::string("44100") ? 0.0 : 3.0 });
    for (const char* block : { "64", "128", "256", "512", "1024" })
        g.push_back({ std::string("4  live filter 2048 taps stereo, block ") + block,
                      std::string("BM_LiveFir_Ours/block:") + block, std::string("BM_LiveFir_JuceConvolution/block:") + block,
                      "juce::dsp::Convolution on FFTW", 1.0 });
    g.push_back({ "5  folder scan, 10000 files, 70% 24 KB WAVs", "BM_ScanTree/real_time",
                  "BM_ScanTreeReferenceReaddirWalk/real_time", "readdir walk reading .syx/.ir", 1.5 });
    g.push_back({ "5  folder scan, browser's 11000 files, 64% WAVs", "BM_Browser_Search/real_time",
                  "BM_Browser_SearchReferenceReaddirWalk/real_time", "readdir walk reading .syx/.ir", 1.5 });
    g.push_back({ "   folder scan, 10000 files, against the scan's walk", "BM_ScanTree/real_time",
                  "BM_ScanTreeReferenceReadingListingWalk/real_time", "scan's own walk reading them", 0 });
    for (const char* kind : { "complex", "real_input", "inverse" })
        for (const char* where : { "staggered", "separate" })
        {
            g.push_back({ std::string("   fft_double 16384 ") + kind + ", " + where,
                          std::string("BM_Fft_Ours/") + kind + "/" + where, std::string("BM_Fft_Fftw/") + kind + "/" + where,
                          "FFTW split, same arrays", 0 });
            g.push_back({ std::string("   fft_double 16384 ") + kind + ", " + where,
                          std::string("BM_Fft_Ours/") + kind + "/" + where,
                          std::string("BM_Fft_FftwInterleaved/") + kind + "/" + where, "FFTW interleaved", 0 });
        }
    return g;
}

const bench::GoalSection section(100, rows);
} // namespace
