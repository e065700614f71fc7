/*
 * Checks a block-based FIR filter against a plain long-double convolution across block sizes, tap
 * counts, tap reloads, channels, pass-through cases, heap use and a second thread.
 * `directConvolution` is the reference, `filterInBlocks` feeds a signal through one channel in
 * place in chunks, and `maxError` compares the two. Float paths are held to 1e-5 or 1e-6, the
 * double path to 1e-12. Several tests rely on the rule that reloading the same tap count keeps
 * each channel's history while a new count restarts from silence.
 */
#include "FirFilters/ZelFIRFilter.h"

#include "CountingAllocator.h"
#include "RandomSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Linear convolution, straight from its definition, in long double.
std::vector<double> directConvolution(const std::vector<double>& x, const std::vector<double>& h)
{
    // Output has the input's length, so the convolution tail past the last input sample is
    // dropped, as with in-place filtering.
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        // Long double keeps the reference's own rounding well below the 1e-12 checks on the double
        // path.
        long double acc = 0;
        // The k <= n bound keeps the unsigned n - k from wrapping and treats samples before x[0]
        // as zero, a filter starting from silence.
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            acc += (long double) h[k] * (long double) x[n - k];
        // Narrowing back to double happens once per output, after the whole sum.
        y[n] = (double) acc;
    }
    return y;
}

// Runs x through channel c of the filter in blocks of the given size (the last may be short).
std::vector<float> filterInBlocks(ZelFIRFilter& f, const std::vector<double>& x, int block, int c = 0)
{
    // The input is narrowed to float here, so these results carry about 1e-7 relative rounding
    // before filtering begins.
    std::vector<float> y(x.begin(), x.end());
    for (size_t at = 0; at < y.size(); at += (size_t) block)
        f.process(y.data() + at, (int) std::min<size_t>((size_t) block, y.size() - at), c);
    return y;
}

// Only indices below b.size() are compared, so a must be at least as long as b; from skips a
// leading stretch.
double maxError(const std::vector<float>& a, const std::vector<double>& b, size_t from = 0)
{
    double e = 0;
    for (size_t i = from; i < b.size(); ++i)
        e = std::max(e, std::abs((double) a[i] - b[i]));
    return e;
}
} // namespace

// Parameterised by block length, so each test below runs once per value in the instantiation.
class ZelFIRFilterBlockTest : public ::testing::TestWithParam<int>
{
};

TEST_P(ZelFIRFilterBlockTest, ImpulseAcrossBlocksGivesTheTaps)
{
    const int block = GetParam();
    const auto h = randomSignal(2048, 1);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), (int) h.size());

    // 12288 samples with a unit impulse first, so the output should be the 2048 taps followed by
    // silence.
    std::vector<double> x(3 * 4096, 0.0);
    x[0] = 1.0;
    const auto y = filterInBlocks(f, x, block);
    const auto expected = directConvolution(x, h);
    // Absolute bound, since the output here is float and the taps are of order one.
    EXPECT_LT(maxError(y, expected), 1e-6);
    // Past the taps, silence to double rounding (the partitions' transforms leave a residue of
    // about 1e-16, far below anything a float sample can hold but zero).
    for (size_t i = 2048; i < y.size(); ++i)
        ASSERT_LE(std::abs(y[i]), 1e-12f) << i;
}

TEST_P(ZelFIRFilterBlockTest, NoiseAcrossBlocksEqualsDirectConvolution)
{
    const int block = GetParam();
    const auto h = randomSignal(2048, 2);
    const auto x = randomSignal(10000, 3);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), (int) h.size());

    // Reference built from the double input, not the float copy, so the float path's rounding
    // counts against it.
    const auto expected = directConvolution(x, h);
    // The float samples carry about 1e-7 relative; the sums reach a few tens.
    const auto y = filterInBlocks(f, x, block);
    double scale = 0;
    for (auto v : expected)
        scale = std::max(scale, std::abs(v));
    // Divided by the peak of the reference so the bound is relative to the largest output.
    EXPECT_LT(maxError(y, expected) / scale, 1e-6);

    // In double precision the filter itself is exact to rounding.
    ZelFIRFilter g;
    g.LoadIrCoefficients(h.data(), (int) h.size());
    // A second, fresh filter run through the double overload on channel 1, starting from silence
    // like the first.
    std::vector<double> yd = x;
    for (size_t at = 0; at < yd.size(); at += (size_t) block)
        g.process(yd.data() + at, (int) std::min<size_t>((size_t) block, yd.size() - at), 1);
    double e = 0;
    for (size_t i = 0; i < yd.size(); ++i)
        e = std::max(e, std::abs(yd[i] - expected[i]));
    // Absolute 1e-12, far tighter than the float path, since no float narrowing is involved.
    EXPECT_LT(e, 1e-12);
}

// Covers a single sample, sizes that are not powers of two, and sizes above 4096.
INSTANTIATE_TEST_SUITE_P(BlockSizes, ZelFIRFilterBlockTest, ::testing::Values(1, 37, 64, 512, 1000, 4096, 5000));

// Blocks of every length in turn (parts of a partition, whole partitions, several, with and
// without a part-filled partition before them), the longest tap count, and new taps of the
// same count arriving in the middle of a partition: every output is the direct convolution's
// with the taps in force, in double precision.
TEST(ZelFIRFilterTest, VaryingBlocksAndTapChangesStayExact)
{
    // Tap counts below, at and just above 2048, and the largest the filter allows.
    for (int taps : { 100, 2048, 2100, ZelFIRFilter::kMaxTaps })
    {
        SCOPED_TRACE(taps);
        const auto a = randomSignal(taps, 20);
        const auto b = randomSignal(taps, 21);
        const auto x = randomSignal(20000, 22);
        ZelFIRFilter f;
        f.LoadIrCoefficients(a.data(), taps, taps);
        ASSERT_EQ(f.getActiveTapCount(), taps);

        // Eleven sizes cycled by round % 11, mixing tiny, odd and power-of-two lengths.
        const int blocks[] = { 100, 300, 256, 17, 600, 1, 255, 512, 1024, 64, 333 };
        std::vector<double> y = x;
        size_t at = 0, changeAt = 0;
        for (int round = 0; at < y.size(); ++round)
        {
            // Clipped to the samples left, so the final block may be shorter than listed.
            const int n = (int) std::min<size_t>((size_t) blocks[round % 11], y.size() - at);
            // Rounds 0 to 6 cover 100+300+256+17+600+1+255 = 1529 samples, so the new taps apply
            // from sample 1529 on.
            if (round == 7)
            {
                f.LoadIrCoefficients(b.data(), taps, taps); // same count: the history carries over
                changeAt = at;
            }
            f.process(y.data() + at, n, 0);
            at += (size_t) n;
        }
        // Guards that the reload really happened, otherwise the comparison would check only the
        // first taps.
        ASSERT_GT(changeAt, 0u);
        const auto before = directConvolution(x, a), after = directConvolution(x, b);
        double e = 0, scale = 0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            // After the change the wanted value is b applied to the whole input, history before
            // 1529 included, because the same count keeps the delay lines.
            const double want = i < changeAt ? before[i] : after[i];
            e = std::max(e, std::abs(y[i] - want));
            scale = std::max(scale, std::abs(want));
        }
        EXPECT_LT(e / scale, 1e-12);
    }
}

TEST(ZelFIRFilterTest, LongLoadUsesTheFirst2048Taps)
{
    // 16384 taps offered; only 2048 become active while all 16384 stay stored.
    auto h = randomSignal(16384, 4);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), (int) h.size());
    EXPECT_EQ(f.getActiveTapCount(), 2048);
    EXPECT_EQ(f.getStoredCoefficientCount(), 16384);

    std::vector<double> x(4096, 0.0);
    x[0] = 1.0;
    const auto y = filterInBlocks(f, x, 512);
    // The reference is cut to the first 2048 taps so it matches what the filter uses.
    h.resize(2048);
    EXPECT_LT(maxError(y, directConvolution(x, h)), 1e-6);
}

TEST(ZelFIRFilterTest, NewCountClearsTheDelayLinesSameCountKeepsThem)
{
    const auto a = randomSignal(1000, 5);
    const auto b = randomSignal(1000, 6);
    const auto c = randomSignal(700, 7);
    const auto x = randomSignal(2000, 8);
    // Two halves of 1000 samples each, run as separate blocks.
    const std::vector<double> first(x.begin(), x.begin() + 1000), second(x.begin() + 1000, x.end());

    // Same count: the second block continues the first with the new taps.
    {
        ZelFIRFilter f;
        f.LoadIrCoefficients(a.data(), (int) a.size());
        filterInBlocks(f, first, 1000);
        f.LoadIrCoefficients(b.data(), (int) b.size());
        EXPECT_EQ(f.getActiveTapCount(), 1000);
        const auto y = filterInBlocks(f, second, 1000);
        // Reference is the whole input convolved with b, tail half only, since the first half's
        // history must still feed the second.
        const auto full = directConvolution(x, b);
        const std::vector<double> expected(full.begin() + 1000, full.end());
        EXPECT_LT(maxError(y, expected), 1e-5);
    }
    // New count: the filter starts again from silence.
    {
        ZelFIRFilter f;
        f.LoadIrCoefficients(a.data(), (int) a.size());
        filterInBlocks(f, first, 1000);
        f.LoadIrCoefficients(c.data(), (int) c.size());
        EXPECT_EQ(f.getActiveTapCount(), 700);
        const auto y = filterInBlocks(f, second, 1000);
        // Reference uses the second half alone: with 700 taps the filter forgets the first half.
        EXPECT_LT(maxError(y, directConvolution(second, c)), 1e-5);
    }
}

TEST(ZelFIRFilterTest, PassesThroughWhenItCannotFilter)
{
    const auto h = randomSignal(64, 9);
    const auto x = randomSignal(256, 10);
    const std::vector<float> xf(x.begin(), x.end());

    ZelFIRFilter empty;
    // Exact float equality, so the samples must come back untouched, not merely close.
    EXPECT_EQ(filterInBlocks(empty, x, 64), xf) << "no taps loaded";

    ZelFIRFilter disabled;
    disabled.LoadIrCoefficients(h.data(), 64);
    disabled.Enable(false);
    EXPECT_EQ(filterInBlocks(disabled, x, 64), xf) << "disabled";

    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), 64);
    // Channel 2 is expected to be left alone while channels 0 and 1 are filtered.
    EXPECT_EQ(filterInBlocks(f, x, 64, 2), xf) << "channel 2";
    // A null pointer leaves the 64 active taps in place.
    f.LoadIrCoefficients(nullptr, 64);
    EXPECT_EQ(f.getActiveTapCount(), 64);
    // Asking for zero taps returns 64, the count still in force.
    EXPECT_EQ(f.SetCoefficientsCount(0), 64);
}

TEST(ZelFIRFilterTest, ChannelsKeepTheirOwnDelayLines)
{
    const auto h = randomSignal(300, 11);
    const auto left = randomSignal(2048, 12);
    const auto right = randomSignal(2048, 13);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), 300);
    std::vector<float> l(left.begin(), left.end()), r(right.begin(), right.end());
    // Channels alternate in blocks of 128, sixteen rounds, each needing its own history to match
    // the reference.
    for (int at = 0; at < 2048; at += 128)
    {
        f.process(l.data() + at, 128, 0);
        f.process(r.data() + at, 128, 1);
    }
    EXPECT_LT(maxError(l, directConvolution(left, h)), 1e-5);
    EXPECT_LT(maxError(r, directConvolution(right, h)), 1e-5);
}

TEST(ZelFIRFilterTest, ClearingStoredCoefficientsTakesEffectAtTheNextCount)
{
    const auto h = randomSignal(128, 14);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), 128);
    // Clears the stored copy only; the active taps keep filtering until a count is set again.
    f.ClearIrCoefficients();
    std::vector<float> x(256, 0.0f);
    x[0] = 1.0f;
    auto y = x;
    f.process(y.data(), 256, 0);
    // The impulse still yields the old taps, so clearing had no effect on this block.
    EXPECT_FLOAT_EQ(y[5], (float) h[5]);

    // Setting the count reloads from the cleared store, so all taps are now zero and the next
    // output is silence.
    EXPECT_EQ(f.SetCoefficientsCount(128), 128);
    y = x;
    f.process(y.data(), 256, 0);
    for (auto v : y)
        ASSERT_EQ(v, 0.0f);
}

TEST(ZelFIRFilterTest, FilteringAllocatesNothing)
{
    // The counter only works when its own allocation hooks are active.
    if (!AllocationCounter::isActive())
        GTEST_SKIP() << "the heap belongs to the sanitizer in this build";

    const auto h = randomSignal(2048, 15);
    ZelFIRFilter f;
    f.LoadIrCoefficients(h.data(), 2048);
    std::vector<float> x(8192, 0.5f);
    juce::AudioBuffer<float> buffer(2, 4096);
    buffer.clear();

    AllocationCounter counter;
    // Block sizes up to 8192, the length of x, to cover the largest chunks through both channels.
    for (int block : { 64, 512, 4096, 8192 })
    {
        f.process(x.data(), block, 0);
        f.process(x.data(), block, 1);
    }
    // The AudioBuffer overload takes the channel index and is checked for heap use too.
    f.process(buffer, 0);
    f.process(buffer, 1);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(ZelFIRFilterTest, AllocationCounterSeesAllocations)
{
    if (!AllocationCounter::isActive())
        GTEST_SKIP() << "the heap belongs to the sanitizer in this build";
    // A volatile sink keeps the allocations from being optimised away.
    [[maybe_unused]] static void* volatile sink;
    AllocationCounter counter;
    auto* v = new std::vector<float>(100);
    sink = v->data();
    juce::HeapBlock<double> block(10);
    sink = block.get();
    const auto seen = counter.count();
    delete v;
    // Three allocations: the vector object, its 100 floats, and the HeapBlock; the count is read
    // before delete so freeing does not interfere.
    EXPECT_EQ(seen, 3u);
}

// Taps replaced over and over while another thread filters: every block must run entirely
// with one complete set of taps, never with a mixture.
TEST(ZelFIRFilterThreadTest, TapsSwappedWhileAudioRuns)
{
    constexpr int taps = 512;
    // 512 taps of 1/512 sum to 1, and of 2/512 sum to 2, so a steady input of ones gives an output
    // of exactly one of those sums.
    const std::vector<double> ones(taps, 1.0 / taps);
    const std::vector<double> twos(taps, 2.0 / taps);
    ZelFIRFilter f;
    f.LoadIrCoefficients(ones.data(), taps);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, torn { 0 };
    std::thread audio([&] {
        std::vector<float> block(256);
        // Constant input, so once the delay line is full every output is the tap sum.
        for (int warm = 0; warm < 4; ++warm)
        {
            // Four blocks of 256 fill 1024 samples, more than the 512 taps, so the delay line is
            // full of ones before checking.
            std::fill(block.begin(), block.end(), 1.0f);
            f.process(block.data(), 256, 0);
        }
        while (!stop.load())
        {
            std::fill(block.begin(), block.end(), 1.0f);
            f.process(block.data(), 256, 0);
            const float first = block[0];
            // The first sample must equal one tap set's sum within 1e-4.
            const bool known = std::abs(first - 1.0f) < 1e-4f || std::abs(first - 2.0f) < 1e-4f;
            bool same = true;
            // Every sample must equal the first: a swap in mid-block would give a run of 1s then
            // 2s.
            for (auto v : block)
                same = same && v == first;
            if (!known || !same)
                torn.fetch_add(1);
            blocks.fetch_add(1);
        }
    });

    // The writer keeps reloading for at least 2000 swaps and until the audio thread has finished
    // 200 blocks, so both overlap.
    for (int i = 0; i < 2000 || blocks.load() < 200; ++i)
        f.LoadIrCoefficients((i % 2) ? twos.data() : ones.data(), taps);
    stop.store(true);
    audio.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(blocks.load(), 200);
}
