// Goal table, the DSP section: the series mix, the re-chain, the resampler, the live filter,
// the folder scan and the transform itself.

#include "GoalTable.h"

namespace
{
using bench::GOAL;

// Each brace list fills GOAL's fields in declaration order, so a row that stops at its target
// keeps kind ratio and processor time: the figure is ours / reference, per round, median over
// rounds.
std::vector<GOAL> rows()
{
    std::vector<GOAL> g;
    // Goal 1: with every IR new, the series mix must stay within 1.3 times FFTW running the same
    // tree; the kept-IR row below has target 0, so it is shown without a goal.
    g.push_back({ "1  series mix, 8 slots, every IR new", "BM_Series_Ours/every_ir_new:1", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 1.3 });
    g.push_back({ "   series mix, 8 slots, all kept", "BM_Series_Ours/every_ir_new:0", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 0 });
    // Dividing by one fft_double of 16384 points reads the engine's time as a count of transforms.
    g.push_back({ "   engine series remix+plot, every IR new", "BM_Remix_SeriesMix8AllNew", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "   engine series remix+plot, all kept", "BM_Remix_SeriesMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    // A target of 45 means the re-chain and mix must cost at most 45 single transforms.
    g.push_back({ "2  re-chain 8 slots (min phase) + series mix", "BM_Remix_RechainAndMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 45 });
    // The resampler's speed against soxr VHQ and HQ, each row with the quality of all three
    // beside it (ResamplerBench.cpp: swept sines, the same for each).
    for (const char* rate : { "44100", "88200", "96000", "192000" })
    {
        const std::string r = rate;
        // The same counter names and units serve all three converters, so their notes line up.
        const std::vector<std::pair<std::string, std::string>> quality { { "passband_edge_kHz", "kHz at -3 dB" },
                                                                         { "alias_rejection_dB", "dB alias rejection" } };
        const std::vector<bench::NOTE> notes { { "ours", "BM_Resample_Tonmira/rate:" + r, quality },
                                               { "soxr VHQ", "BM_Resample_SoxrVHQ/rate:" + r, quality },
                                               { "soxr HQ", "BM_Resample_SoxrHQ/rate:" + r, quality } };
        // Only rates other than 44100 carry goal 3 and a target of 3.0. For 88200 the row reads "3
        // resampler 88200 Hz…" and must stay within 3 times soxr VHQ; the 44100 row is indented
        // with target 0.
        GOAL vhq { std::string(r == "44100" ? "   " : "3  ") + "resampler " + r + " Hz -> 8192 at 48 kHz",
                   "BM_Resample_Tonmira/rate:" + r, "BM_Resample_SoxrVHQ/rate:" + r, "soxr VHQ one-shot",
                   r == "44100" ? 0.0 : 3.0 };
        // Only the VHQ row carries the notes; the HQ row after it shows its ratio alone.
        vhq.notes = notes;
        g.push_back(vhq);
        g.push_back({ "   resampler " + r + " Hz -> 8192 at 48 kHz", "BM_Resample_Tonmira/rate:" + r,
                      "BM_Resample_SoxrHQ/rate:" + r, "soxr HQ one-shot", 0 });
    }
    // A target of 1.0 per block size means no slower than JUCE's convolution.
    for (const char* block : { "64", "128", "256", "512", "1024" })
        g.push_back({ std::string("4  live filter 2048 taps stereo, block ") + block,
                      std::string("BM_LiveFir_Ours/block:") + block, std::string("BM_LiveFir_JuceConvolution/block:") + block,
                      "juce::dsp::Convolution on FFTW", 1.0 });
    g.push_back({ "5  folder scan, 10000 files, 70% 24 KB WAVs", "BM_ScanTree/real_time",
                  "BM_ScanTreeReferenceReaddirWalk/real_time", "readdir walk reading .syx/.ir", 1.5 });
    g.push_back({ "5  folder scan, browser's 11000 files, 64% WAVs", "BM_Browser_Search/real_time",
                  "BM_Browser_SearchReferenceReaddirWalk/real_time", "readdir walk reading .syx/.ir", 1.5 });
    g.push_back({ "5  folder scan, 10000 files, WAV only", "BM_ScanWavTree/real_time",
                  "BM_ScanWavTreeReferenceReaddirWalk/real_time", "readdir walk", 1.5 });
    g.push_back({ "   folder scan, 10000 files, against the scan's walk", "BM_ScanTree/real_time",
                  "BM_ScanTreeReferenceReadingListingWalk/real_time", "scan's own walk reading them", 0 });
    // Real input against FFTW's real-input transform (r2c), the rest against its complex one.
    for (const char* kind : { "complex", "real_input", "inverse" })
        for (const char* where : { "staggered", "separate" })
        {
            // kind is a const char*, so it is compared through std::string; == on two pointers
            // would compare addresses.
            const bool real = kind == std::string("real_input");
            // The names must match FftBench's registrations, BM_Fft_<runner>/<kind>/<placement>,
            // or the row finds no run.
            g.push_back({ std::string("   fft_double 16384 ") + kind + ", " + where,
                          std::string("BM_Fft_Ours/") + kind + "/" + where, std::string("BM_Fft_Fftw/") + kind + "/" + where,
                          real ? "FFTW r2c split, same arrays" : "FFTW split, same arrays", 0 });
            g.push_back({ std::string("   fft_double 16384 ") + kind + ", " + where,
                          std::string("BM_Fft_Ours/") + kind + "/" + where,
                          std::string("BM_Fft_FftwInterleaved/") + kind + "/" + where,
                          real ? "FFTW r2c interleaved" : "FFTW interleaved", 0 });
        }
    return g;
}

// Order 100 puts this section ahead of the browser's (600), the window's (800) and the
// application's (900).
const bench::GoalSection section(100, rows);
} // namespace
