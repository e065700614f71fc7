#include "SeriesReference.h"
#include "TonmiraSeriesConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kN = TonmiraSeriesConvolver::kLength;

// Noise decaying over about `decay` samples, zero from `length` on.
std::vector<double> decayingNoise(int length, unsigned seed, double decay)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x((size_t) kN, 0.0);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = d(rng) * std::exp(-i / decay);
    return x;
}

// Largest difference once both are scaled by the reference's energy, as the mix scales
// its result to unit energy.
double relativeError(const std::vector<double>& got, const std::vector<double>& want)
{
    double err = 0, energy = 0;
    for (int i = 0; i < kN; ++i)
    {
        err = std::max(err, std::abs(got[(size_t) i] - want[(size_t) i]));
        energy += want[(size_t) i] * want[(size_t) i];
    }
    return err / std::sqrt(energy);
}

// The convolver's result for the given slots' IRs, in slot order.
std::vector<double> convolve(TonmiraSeriesConvolver& convolver, const std::vector<std::vector<double>>& irs,
                             const std::vector<int>& slots)
{
    std::vector<const double*> inputs;
    for (int slot : slots)
        inputs.push_back(irs[(size_t) slot].data());
    std::vector<double> out((size_t) kN, 123.0);
    convolver.convolve(inputs.data(), slots.data(), (int) slots.size(), out.data());
    return out;
}

std::vector<double> direct(const std::vector<std::vector<double>>& irs, const std::vector<int>& slots)
{
    std::vector<std::vector<double>> chain;
    for (int slot : slots)
        chain.push_back(irs[(size_t) slot]);
    return SeriesReference::directChain(chain);
}
} // namespace

// Every number of inputs the tree pairs differently (odd and even at each level), for IRs
// of a device dump's length, of an import's and of a whole working buffer (as minimum phase
// leaves them).
TEST(TonmiraSeriesConvolverTest, EqualsTheDirectConvolution)
{
    struct CASE
    {
        int inputs, length;
    };
    for (auto c : { CASE { 2, 8192 }, CASE { 3, 8192 }, CASE { 4, 2040 }, CASE { 5, 2040 }, CASE { 6, 2040 },
                    CASE { 7, 2040 }, CASE { 8, 2040 }, CASE { 8, 8192 }, CASE { 3, 16384 } })
    {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs of " << c.length);
        std::vector<std::vector<double>> irs;
        std::vector<int> slots;
        for (int s = 0; s < c.inputs; ++s)
        {
            irs.push_back(decayingNoise(c.length, 100 + (unsigned) s, c.length / 8.0));
            slots.push_back(s);
        }
        TonmiraSeriesConvolver convolver;
        EXPECT_LT(relativeError(convolve(convolver, irs, slots), direct(irs, slots)), 1e-12);
    }
}

// Spectra and products are kept between calls: every change of an input, or of which slots
// take part, still gives the direct convolution of what is given now.
TEST(TonmiraSeriesConvolverTest, KeptSpectraFollowEveryChange)
{
    std::vector<std::vector<double>> irs;
    for (int s = 0; s < 8; ++s)
        irs.push_back(decayingNoise(2040, 200 + (unsigned) s, 255.0));
    TonmiraSeriesConvolver convolver;

    auto expectDirect = [&](const std::vector<int>& slots, const char* what) {
        EXPECT_LT(relativeError(convolve(convolver, irs, slots), direct(irs, slots)), 1e-12) << what;
    };

    expectDirect({ 0, 1, 2, 3, 4, 5 }, "six slots");
    expectDirect({ 0, 1, 3, 4, 5 }, "slot 2 left out");
    irs[4] = decayingNoise(2040, 300, 200.0);
    expectDirect({ 0, 1, 3, 4, 5 }, "slot 4 changed");
    expectDirect({ 0, 1, 2, 3, 4, 5 }, "slot 2 back");
    irs[0] = decayingNoise(2040, 301, 250.0);
    expectDirect({ 0, 1, 2, 3, 4, 5 }, "slot 0 changed");
    expectDirect({ 1, 5 }, "two slots");
    expectDirect({ 0, 1, 2, 3, 4, 5, 6 }, "a seventh slot");

    // Back and forth between the same arrangements, with one slot changed in between.
    for (int round = 0; round < 2; ++round)
    {
        expectDirect({ 0, 1, 2, 4, 5, 6 }, "slot 3 left out");
        expectDirect({ 0, 1, 2, 3, 4, 5, 6 }, "slot 3 back");
        for (auto& v : irs[(size_t) round])
            v = -v;
        expectDirect({ 0, 1, 2, 3, 4, 5, 6 }, "a slot inverted");
    }

    convolver.reset();
    expectDirect({ 2, 7 }, "after a reset");
}

// A convolution with silence is silence: exactly zero, not the transforms' rounding residue
// (which, scaled to unit energy by the mix, would pass for an IR whose sign follows the
// slot order).
TEST(TonmiraSeriesConvolverTest, ASilentInputGivesExactSilence)
{
    std::vector<std::vector<double>> irs(3, std::vector<double>((size_t) kN, 0.0));
    irs[1][10] = 1.0;
    irs[2] = decayingNoise(8192, 7, 900.0);
    TonmiraSeriesConvolver convolver;
    for (const std::vector<int>& slots : { std::vector<int> { 0, 1 }, std::vector<int> { 1, 0 },
                                           std::vector<int> { 2, 1, 0 }, std::vector<int> { 0 } })
    {
        SCOPED_TRACE(slots.size());
        for (double v : convolve(convolver, irs, slots))
            ASSERT_EQ(v, 0.0);
    }
    // The kept spectra of the other slots are still good afterwards.
    EXPECT_LT(relativeError(convolve(convolver, irs, { 1, 2 }), direct(irs, { 1, 2 })), 1e-12);
}

TEST(TonmiraSeriesConvolverTest, OneInputIsCopiedAsItIs)
{
    const auto x = decayingNoise(8192, 9, 500.0);
    TonmiraSeriesConvolver convolver;
    EXPECT_EQ(convolve(convolver, { x }, { 0 }), x);
}
