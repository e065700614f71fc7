#pragma once

#include <vector>

// Conversion of an imported channel to 48000 Hz with the shared windowed-sinc resampler.

// Builds the interpolation table the resampler reads (2048 phases x 64 taps).
void IrImportResampler_BuildTable(std::vector<double>& table);

// How many input frames at rate feed numOutputs samples at 48000 Hz.
int IrImportResampler_InputFrames(double rate, int numOutputs);

// Resamples numInputs samples at rate into numOutputs samples at 48000 Hz.
void IrImportResampler_Run(const double* input, int numInputs, double rate, double* output, int numOutputs,
                           const std::vector<double>& table);
