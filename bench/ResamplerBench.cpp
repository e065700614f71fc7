// The import resampler against libsamplerate and soxr, side by side in one run: an IR from
// 44.1, 88.2, 96 and 192 kHz to the 8192 samples at 48 kHz an import keeps, with all the input
// those outputs can use. The ratio ours / soxr VHQ at one rate is the figure.
//
// Timing: our interpolation table is built once per process, outside the timing
// (BM_Resample_TableBuild gives its cost); soxr and libsamplerate are run one-shot, as an
// import would call them, so their filter design is inside theirs.
//
// Quality counters, each from the same conversion of a full-scale sine, over the outputs clear
// of both ends:
//   snr1k_dB, snr10k_dB  signal to noise and distortion at 1 and 10 kHz: the residual after a
//                        least-squares fit of the ideal sine at the output rate;
//   pass20k_dB           the level of a 20 kHz sine at the output (0 = flat passband);
//   alias_dB             from rates above 48 kHz: the loudest output left of sines the output
//                        cannot carry (25, 30 and 40 kHz, and 60 and 90 kHz from 192 kHz),
//                        against full scale: everything there is aliasing.
//
// The goal table prints two figures of each converter beside its speed, measured the same way for
// ours, soxr VHQ and soxr HQ, from swept full-scale sines (256 steps across the band) converted
// as the timed IR is, each fitted at the output over the outputs clear of both ends:
//   passband_edge_kHz    where the level of a sine first falls 3 dB below full scale, refined
//                        by bisection; the band's end when it never does below the input's or
//                        the output's Nyquist frequency, whichever is lower;
//   alias_rejection_dB   across sines up to the input's Nyquist frequency, the loudest output
//                        that is not the sine itself (all of the output for a sine the output
//                        cannot carry: aliases; the rest of it after a least-squares fit of the
//                        sine otherwise: images, aliases and distortion), below full scale.

#include "IRResampler.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <memory>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kOut = 8192;

using Converter = std::function<void(const std::vector<double>& in, double rate, std::vector<double>& out)>;

std::vector<double> sine(double frequency, double rate, int count)
{
    std::vector<double> x(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<size_t>(i)] = std::sin(2.0 * kPi * frequency * i / rate + 0.25);
    return x;
}

int inputFrames(double rate)
{
    return resample_inputFramesNeeded(resample_shiftForRate(rate), kOut);
}

// RMS level of the outputs clear of both ends, in dB against a full-scale sine.
double levelDb(const std::vector<double>& out)
{
    double p = 0.0;
    for (int i = 512; i < kOut - 512; ++i)
        p += out[static_cast<size_t>(i)] * out[static_cast<size_t>(i)];
    return 10.0 * std::log10(std::max(p / (kOut - 1024) / 0.5, 1e-30));
}

// The swept-sine figures of one converter at one rate (see the top of this file).
struct QUALITY
{
    double passbandEdgeHz = 0, aliasRejectionDb = 0;
};

// The least-squares fit of a sine of the frequency (a sin + b cos) to the outputs [from, to): its
// amplitude, and the mean power of the outputs, of the fitted sine and of what the fit leaves
// (noise, distortion, aliases and images).
struct FIT
{
    double amplitude = 0, power = 0, fitPower = 0, residualPower = 0;
};

FIT fitSine(const std::vector<double>& out, double frequency, int from, int to)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, yy = 0;
    for (int i = from; i < to; ++i)
    {
        const double ph = 2.0 * kPi * frequency * i / RESAMPLER_OUTPUT_RATE;
        const double s = std::sin(ph), c = std::cos(ph), y = out[static_cast<size_t>(i)];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
        yy += y * y;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double sig = 0, err = 0;
    for (int i = from; i < to; ++i)
    {
        const double ph = 2.0 * kPi * frequency * i / RESAMPLER_OUTPUT_RATE;
        const double fit = a * std::sin(ph) + b * std::cos(ph);
        const double d = out[static_cast<size_t>(i)] - fit;
        sig += fit * fit;
        err += d * d;
    }
    FIT f;
    f.amplitude = std::sqrt(a * a + b * b);
    f.power = yy / (to - from);
    f.fitPower = sig / (to - from);
    f.residualPower = err / (to - from);
    return f;
}

// Signal to noise and distortion of the outputs clear of both ends.
double fittedSnrDb(const std::vector<double>& out, double frequency)
{
    const auto fit = fitSine(out, frequency, 512, kOut - 512);
    return 10.0 * std::log10(fit.fitPower / fit.residualPower);
}

// The sweep's fit, further from both ends (soxr's filters are longer than ours).
FIT fitSine(const std::vector<double>& out, double frequency) { return fitSine(out, frequency, 1024, kOut - 1024); }

QUALITY sweptQuality(double rate, const Converter& convert)
{
    constexpr int kSteps = 256;
    const int frames = inputFrames(rate);
    std::vector<double> out(kOut);
    const auto gainDb = [&](double f) {
        convert(sine(f, rate, frames), rate, out);
        return 20.0 * std::log10(std::max(fitSine(out, f).amplitude, 1e-30));
    };

    QUALITY q;
    // The passband: the first step below -3 dB, then bisection between it and the step before.
    const double band = 0.999 * std::min(rate, RESAMPLER_OUTPUT_RATE) / 2.0;
    q.passbandEdgeHz = band;
    double below = 0.0;
    for (int k = 1; k <= kSteps; ++k)
    {
        const double f = band * k / kSteps;
        if (gainDb(f) < -3.0)
        {
            double lo = below, hi = f;
            for (int i = 0; i < 16; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                (gainDb(mid) < -3.0 ? hi : lo) = mid;
            }
            q.passbandEdgeHz = 0.5 * (lo + hi);
            break;
        }
        below = f;
    }

    // Aliases and images: the loudest unwanted output over sines across the input's band,
    // against a full-scale sine's power of 1/2.
    double worst = 1e-40;
    const double inputBand = 0.99 * rate / 2.0;
    for (int k = 1; k <= kSteps; ++k)
    {
        const double f = inputBand * k / kSteps;
        convert(sine(f, rate, frames), rate, out);
        const auto fit = fitSine(out, f);
        worst = std::max(worst, f < 0.999 * RESAMPLER_OUTPUT_RATE / 2.0 ? fit.residualPower : fit.power);
    }
    q.aliasRejectionDb = -10.0 * std::log10(worst / 0.5);
    return q;
}

// The sweep takes hundreds of conversions: made once per converter and rate in a run.
QUALITY qualityOf(const std::string& converter, double rate, const Converter& convert)
{
    static std::map<std::pair<std::string, double>, QUALITY> made;
    const auto key = std::make_pair(converter, rate);
    const auto found = made.find(key);
    if (found != made.end())
        return found->second;
    return made[key] = sweptQuality(rate, convert);
}

void run(benchmark::State& state, double rate, const Converter& convert, const std::string& converter)
{
    const int frames = inputFrames(rate);
    const auto ir = [&] {
        std::vector<double> x(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            x[static_cast<size_t>(i)] = std::sin(0.05 * i) * std::exp(-i / 1500.0);
        return x;
    }();
    std::vector<double> out(kOut);
    for (auto _ : state)
    {
        convert(ir, rate, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    for (double f : { 1000.0, 10000.0 })
    {
        convert(sine(f, rate, frames), rate, out);
        state.counters[f < 5000.0 ? "snr1k_dB" : "snr10k_dB"] = fittedSnrDb(out, f);
    }
    if (rate / 2.0 > 20000.0)
    {
        convert(sine(20000.0, rate, frames), rate, out);
        state.counters["pass20k_dB"] = levelDb(out);
    }
    if (rate > RESAMPLER_OUTPUT_RATE)
    {
        double worst = -400.0;
        for (double f : { 25000.0, 30000.0, 40000.0, 60000.0, 90000.0 })
        {
            if (f >= 0.48 * rate)
                continue;
            convert(sine(f, rate, frames), rate, out);
            worst = std::max(worst, levelDb(out));
        }
        state.counters["alias_dB"] = worst;
    }
    const auto q = qualityOf(converter, rate, convert);
    state.counters["passband_edge_kHz"] = q.passbandEdgeHz / 1000.0;
    state.counters["alias_rejection_dB"] = q.aliasRejectionDb;
}

const INTERP_TABLE& table()
{
    return resample_importTable();
}

void tonmira(const std::vector<double>& in, double rate, std::vector<double>& out)
{
    resample(in.data(), static_cast<int>(in.size()), out.data(), kOut, resample_shiftForRate(rate), table());
}

Converter libsamplerate(int converterType)
{
    return [converterType](const std::vector<double>& in, double rate, std::vector<double>& out) {
        std::vector<float> fin(in.begin(), in.end()), fout(kOut);
        SRC_DATA d {};
        d.data_in = fin.data();
        d.data_out = fout.data();
        d.input_frames = static_cast<long>(fin.size());
        d.output_frames = kOut;
        d.src_ratio = 48000.0 / rate;
        src_simple(&d, converterType, 1);
        for (int i = 0; i < kOut; ++i)
            out[static_cast<size_t>(i)] = i < d.output_frames_gen ? fout[static_cast<size_t>(i)] : 0.0;
    };
}

Converter soxr(unsigned long quality)
{
    return [quality](const std::vector<double>& in, double rate, std::vector<double>& out) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
        const soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
        size_t done = 0;
        soxr_oneshot(rate, 48000.0, 1, in.data(), in.size(), nullptr, out.data(), kOut, &done, &io, &q, nullptr);
        for (size_t i = done; i < static_cast<size_t>(kOut); ++i)
            out[i] = 0.0;
    };
}

void BM_Resample_TableBuild(benchmark::State& state)
{
    auto t = std::make_unique<INTERP_TABLE>();
    for (auto _ : state)
    {
        calc_interpcoeffs(0.8, eResamplerWindowBlackman, *t);
        benchmark::DoNotOptimize(t->coeffs[7]);
    }
}

void BM_Resample_Tonmira(benchmark::State& state)
{
    table(); // built once per process, outside the timing
    run(state, static_cast<double>(state.range(0)), tonmira, "tonmira");
    state.SetLabel("table built once per process, outside the timing");
}
void BM_Resample_SrcSincBest(benchmark::State& state) { run(state, static_cast<double>(state.range(0)), libsamplerate(SRC_SINC_BEST_QUALITY), "src best"); }
void BM_Resample_SrcSincMedium(benchmark::State& state) { run(state, static_cast<double>(state.range(0)), libsamplerate(SRC_SINC_MEDIUM_QUALITY), "src medium"); }
void BM_Resample_SrcSincFastest(benchmark::State& state) { run(state, static_cast<double>(state.range(0)), libsamplerate(SRC_SINC_FASTEST), "src fastest"); }
void BM_Resample_SoxrHQ(benchmark::State& state)
{
    run(state, static_cast<double>(state.range(0)), soxr(SOXR_HQ), "soxr hq");
    state.SetLabel("one-shot, filter design inside the timing");
}
void BM_Resample_SoxrVHQ(benchmark::State& state)
{
    run(state, static_cast<double>(state.range(0)), soxr(SOXR_VHQ), "soxr vhq");
    state.SetLabel("one-shot, filter design inside the timing");
}
} // namespace

BENCHMARK(BM_Resample_TableBuild)->Unit(benchmark::kMicrosecond);
#define TONMIRA_IMPORT_RATES ->ArgName("rate")->Arg(44100)->Arg(88200)->Arg(96000)->Arg(192000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Resample_Tonmira) TONMIRA_IMPORT_RATES;
BENCHMARK(BM_Resample_SoxrVHQ) TONMIRA_IMPORT_RATES;
BENCHMARK(BM_Resample_SoxrHQ) TONMIRA_IMPORT_RATES;
BENCHMARK(BM_Resample_SrcSincBest) TONMIRA_IMPORT_RATES;
BENCHMARK(BM_Resample_SrcSincMedium) TONMIRA_IMPORT_RATES;
BENCHMARK(BM_Resample_SrcSincFastest) TONMIRA_IMPORT_RATES;
