/*
 * Converts one channel sampled at rate to 48000 Hz by linear interpolation; InputFrames sizes the
 * input that Run reads.
 */
#include "IrImportResampler.h"

#include <algorithm>
#include <cmath>

// STUB until the shared resampler is in the tree: linear interpolation in place of
// calc_interpcoeffs and resample.

void IrImportResampler_BuildTable(std::vector<double>& table) { table.assign(2048 * 64, 0.0); }

int IrImportResampler_InputFrames(double rate, int numOutputs)
{
    // Example: 960 outputs at 44100 give ceil(882) + 64 = 946, raised to 960.
    return std::max(numOutputs, (int) std::ceil(numOutputs * rate / 48000.0) + 64);
}

void IrImportResampler_Run(const double* input, int numInputs, double rate, double* output, int numOutputs,
                           const std::vector<double>&)
{
    const double step = rate / 48000.0;
    for (int i = 0; i < numOutputs; ++i)
    {
        const double pos = i * step;
        const int ip = (int) pos;
        const double f = pos - ip;
        // Positions past the input read as zero, so the tail fades toward silence.
        const double a = ip < numInputs ? input[ip] : 0.0;
        const double b = ip + 1 < numInputs ? input[ip + 1] : 0.0;
        output[i] = a + (b - a) * f;
    }
}
