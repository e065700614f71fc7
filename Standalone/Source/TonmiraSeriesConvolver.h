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
    // The kept half of a 32768-point spectrum of a real signal: its even bins 0..8192 and its
    // odd bins 0..8191.
    struct SPECTRUM
    {
        double* evenRe = nullptr;
        double* evenIm = nullptr;
        double* oddRe = nullptr;
        double* oddIm = nullptr;
    };

    void forwardPair(const double* a, const double* b, const SPECTRUM& toA, const SPECTRUM* toB);
    void inversePair(const SPECTRUM& p1, const SPECTRUM* q1, const SPECTRUM* p2, const SPECTRUM* q2, double* out1,
                     double* out2);
    void forwardProduct(const double* a, const double* b, const SPECTRUM& product);
    void convolveTree(const double* const* inputs, const int* slots, int count, double* out);
    SPECTRUM takeSpectrum();

    // Every working array, placed so that the arrays transformed together do not share cache
    // sets: each slot's IR as its spectrum was made from it, the transform scratch, the kept
    // pair products, the partial products of the later levels, the half-bin rotation, each
    // slot's spectrum and the spectra of partial products.
    ZELFftArena arena;
    double* slotSpectrumInput[kMaxInputs] = {};
    double* staging[kMaxInputs] = {};
    double* fftScratch[8] = {};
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

    double* levelTimes[kMaxInputs / 2] = {};
    double* halfBinRe = nullptr;
    double* halfBinIm = nullptr;
    SPECTRUM slotSpectra[kMaxInputs];
    SPECTRUM nodeSpectra[kMaxInputs / 2];
};
