#include "ZELVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Distance in units in the last place of the reference (rounded to double), measured with the
// reference's spacing.
double ulps(double got, double want)
{
    if (got == want)
        return 0.0;
    const double spacing = std::nextafter(std::abs(want), INFINITY) - std::abs(want);
    return std::abs(got - want) / spacing;
}

// The worst distance over random arguments in [lo, hi), run through f as vectors of type V.
template <typename V, typename Function, typename Reference>
double worstUlps(double lo, double hi, unsigned seed, Function f, Reference ref)
{
    constexpr std::size_t lanes = sizeof(V) / sizeof(double);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    double worst = 0.0;
    for (std::size_t i = 0; i < 200000; i += lanes)
    {
        double x[lanes];
        for (double& v : x)
            v = d(rng);
        V in;
        std::memcpy(&in, x, sizeof in);
        const V out = f(in);
        double y[lanes];
        std::memcpy(y, &out, sizeof y);
        for (std::size_t l = 0; l < lanes; ++l)
            worst = std::max(worst, ulps(y[l], ref(x[l])));
    }
    return worst;
}

// The logarithm, sine and cosine of four and of eight lanes.
template <typename V>
void expectTheCLibrarysLogSineAndCosine()
{
    EXPECT_LE(worstUlps<V>(1e-30, 1e30, 3, [](V v) { return zelvec::log(v); }, [](double x) { return std::log(x); }), 3.0);
    EXPECT_LE(worstUlps<V>(0.5, 2.0, 4, [](V v) { return zelvec::log(v); }, [](double x) { return std::log(x); }), 3.0);
    for (auto range : { 1.0, 100.0, 10000.0, 1e6 })
    {
        SCOPED_TRACE(range);
        auto sine = [](V v) -> V { return zelvec::sincos(v).sin; };
        auto cosine = [](V v) -> V { return zelvec::sincos(v).cos; };
        EXPECT_LE(worstUlps<V>(-range, range, 5, sine, [](double x) { return std::sin(x); }), 3.0);
        EXPECT_LE(worstUlps<V>(-range, range, 6, cosine, [](double x) { return std::cos(x); }), 3.0);
    }
    // The square root is correctly rounded, as the C library's.
    EXPECT_EQ(worstUlps<V>(0.0, 1e10, 7, [](V v) { return zelvec::sqrt(v); }, [](double x) { return std::sqrt(x); }), 0.0);
}
} // namespace

// Each function against the C library over the ranges the DSP code uses, and beyond.
TEST(ZELVec4Test, MatchesTheCLibraryWithinThreeUlps)
{
    EXPECT_LE(worstUlps<ZELVec4>(-700.0, 700.0, 1, [](ZELVec4 v) { return zelvec::exp(v); }, [](double x) { return std::exp(x); }), 3.0);
    EXPECT_LE(worstUlps<ZELVec4>(-1.0, 1.0, 2, [](ZELVec4 v) { return zelvec::exp(v); }, [](double x) { return std::exp(x); }), 3.0);
    {
        SCOPED_TRACE("four lanes");
        expectTheCLibrarysLogSineAndCosine<ZELVec4>();
    }
    {
        SCOPED_TRACE("eight lanes");
        expectTheCLibrarysLogSineAndCosine<ZELVec8>();
    }
}

// Two groups of four make one of eight, and the halves give them back.
TEST(ZELVec4Test, EightLanesJoinAndSplitInOrder)
{
    const ZELVec8 v = zelvec::join(ZELVec4 { 1.0, 2.0, 3.0, 4.0 }, ZELVec4 { 5.0, 6.0, 7.0, 8.0 });
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(v[l], l + 1.0) << l;
    const ZELVec4 lo = zelvec::lowHalf(v), hi = zelvec::highHalf(v);
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ(lo[l], l + 1.0) << l;
        EXPECT_EQ(hi[l], l + 5.0) << l;
    }
}

TEST(ZELVec4Test, EdgesOfTheRanges)
{
    double x[4] = { 0.0, -745.0, 800.0, -707.5 };
    double y[4];
    zelvec::store(y, zelvec::exp(zelvec::load(x)));
    EXPECT_EQ(y[0], 1.0);
    EXPECT_NEAR(y[1], std::exp(-708.0), std::exp(-708.0) * 1e-15); // clamped
    EXPECT_NEAR(y[2], std::exp(709.0), std::exp(709.0) * 1e-15);   // clamped
    EXPECT_NEAR(y[3], std::exp(-707.5), std::exp(-707.5) * 1e-15);

    double l[4] = { 1.0, 2.0, 0.5, 1e-300 };
    zelvec::store(y, zelvec::log(zelvec::load(l)));
    EXPECT_EQ(y[0], 0.0);
    EXPECT_NEAR(y[1], std::log(2.0), 1e-16);
    EXPECT_NEAR(y[2], -std::log(2.0), 1e-16);
    EXPECT_NEAR(y[3], std::log(1e-300), 1e-13);

    double a[4] = { 0.0, 1.5707963267948966, -3.141592653589793, 4.71238898038469 };
    double s[4], c[4];
    const auto sc = zelvec::sincos(zelvec::load(a));
    zelvec::store(s, sc.sin);
    zelvec::store(c, sc.cos);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(s[i], std::sin(a[i]), 1e-16) << a[i];
        EXPECT_NEAR(c[i], std::cos(a[i]), 1e-16) << a[i];
    }
}
