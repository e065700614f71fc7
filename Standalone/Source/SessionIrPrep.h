#pragma once

#include <juce_core/juce_core.h>

class TonmiraProcessing;

// What loading a slot and saving a session use of the DSP routines, the file helpers and
// the processing engine, in one place.
constexpr int SessionIrPrep_kFadeLength = 64;

// Fades the 64 samples before min(n, 8192) and zeroes the buffer from there to 16384.
void SessionIrPrep_Fade(double* x, int n);

// Scales the first n samples to unit energy.
void SessionIrPrep_Normalize(double* x, int n);

// Hands the reference IR (already faded, n samples) to the engine's reference spectrum;
// nothing when there is no engine.
void SessionIrPrep_ReferenceSpectrum(TonmiraProcessing* processing, double* x, int n);

// Replaces file with bytes atomically: the old file stays intact when anything fails.
bool SessionIrPrep_WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes);
