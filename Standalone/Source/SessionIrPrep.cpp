/*
 * Gathers the fade, the unit-energy scaling, the hand-off of the reference spectrum and the file
 * replacement used by slot loading and session saving.
 */
#include "SessionIrPrep.h"

#include "TonmiraProcessing.h"

#include <ZELFileUtilities.h>

#include <cmath>

// STUB until the shared DSP routines are in the tree: replaced by calls to windowIrData
// and ir_normalize.

void SessionIrPrep_Fade(double* x, int n)
{
    const int m = juce::jmin(n, 8192);
    for (int i = 0; i < SessionIrPrep_kFadeLength; ++i)
        x[m - SessionIrPrep_kFadeLength + i] *= 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / 64.0);
    for (int i = m; i < 16384; ++i)
        x[i] = 0.0;
}

void SessionIrPrep_Normalize(double* x, int n)
{
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += x[i] * x[i];
    // Example: samples 3 and 4 give energy 25, so each is divided by 5, giving 0.6 and 0.8; an
    // all-zero buffer is left untouched.
    if (energy > 0.0)
        for (int i = 0; i < n; ++i)
            x[i] /= std::sqrt(energy);
}

void SessionIrPrep_ReferenceSpectrum(TonmiraProcessing* processing, double* x, int n)
{
    if (processing != nullptr)
        processing->refIrFFT(x, n);
}

bool SessionIrPrep_WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes)
{
    return ZELFile_ReplaceContents(file, bytes) == eZELFileWriteOk;
}
