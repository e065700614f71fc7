#pragma once

#include "FFT/ZELFftArena.h"

#include <cstdint>

// The series mix of the engine: the first 16384 samples of the linear convolution of up to
// eight IRs of 16384 samples each, one per mixer slot.
//
// It works on 16384-point transforms of packed spectra (see the .cpp) and keeps, between
// calls, each slot's spectrum and the products of neighbouring slots for as long as the
// slots' IRs stay the same, so a mixer edit that changes which slots take part transforms
// no slot again. The result is the direct convolution's to rounding; a silent input makes it
// exactly zero (a convolution with silence is silence, not the transforms' rounding residue).
//
// Not thread-safe: the engine calls it under its processing lock.
class TonmiraSeriesConvolver
{
public:
    static constexpr int kLength = 16384;
    static constexpr int kMaxInputs = 8;

    TonmiraSeriesConvolver();

    // out := the first 16384 samples of inputs[0] * inputs[1] * ... * inputs[count - 1];
    // inputs[k] comes from mixer slot slots[k] (0 to 7, each at most once). One input is
    // copied as it is. out may be one of the inputs.
    void convolve(const double* const* inputs, const int* slots, int count, double* out);

    // Forgets every kept spectrum and product.
    void reset();

    // Input array k (0 to 7, 16384 doubles) that the convolver owns: a caller that fills these
    // and passes them as inputs spares a copy of each new IR (its array becomes the kept one).
    // Their contents after a call to convolve are unspecified.
    double* stagingInput(int k) { return staging[k]; }

private:
    // The two 16384-point transforms that together hold the 32768-point spectra of two real
    // signals a and b of 16384 samples (zero from there on) packed as a + i b: the even bins
    // (the transform of a + i b) and the odd bins (of a + i b times e^(i pi n / 16384)). Each
    // signal's own spectrum, and the spectrum of their product, follow bin by bin from a bin
    // and its mirror, in the pass that reads them.
    struct PACK
    {
        double* eRe = nullptr;
        double* eIm = nullptr;
        double* oRe = nullptr;
        double* oIm = nullptr;
    };

    // One signal of a pack: its real part (a) or its imaginary part (b).
    struct FACTOR
    {
        const PACK* pack = nullptr;
        int part = 0;
    };

    void forwardPair(const double* a, const double* b, const PACK& to);
    void inversePair(const FACTOR* u, const FACTOR* v, double* out1, double* out2);
    void convolveTree(const double* const* inputs, const int* slots, int count, double* out);
    PACK takePack();

    // Every working array, placed so that the arrays one transform reads and writes start in
    // different cache sets (see the constructor).
    ZELFftArena arena;
    double* slotSpectrumInput[kMaxInputs] = {};
    double* staging[kMaxInputs] = {};
    // The inverse transforms' input (0, 1) and their outputs (2-5).
    double* fftScratch[6] = {};
    bool slotSpectrumValid[kMaxInputs] = {};

    // The 16384-sample products of two slots, kept while neither slot's spectrum changes.
    struct PAIR_MEMO
    {
        int slotA = -1, slotB = -1;
        uint64_t generationA = 0, generationB = 0, lastUse = 0;
    };
    static constexpr int kPairMemoEntries = 8;
    uint64_t slotGeneration[kMaxInputs] = {};
    PAIR_MEMO pairMemo[kPairMemoEntries];
    double* pairMemoTime[kPairMemoEntries] = {};
    uint64_t memoClock = 0;

    // The partial products of the later levels; after the first level there are at most four
    // of them, so at most two products on the second level.
    static constexpr int kNodes = kMaxInputs / 4;
    double* levelTimes[kNodes] = {};
    double* halfBinRe = nullptr;
    double* halfBinIm = nullptr;
    // The slots' spectra, two to a pack: slot s is part slotPart[s] of packs[slotPack[s]].
    PACK packs[kMaxInputs];
    int slotPack[kMaxInputs] = {};
    int slotPart[kMaxInputs] = {};
    // The packed pairs of partial products on the later levels.
    PACK nodePacks[kNodes];
};
