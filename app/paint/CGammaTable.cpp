#include "app/paint/CGammaTable.h"

#include <cstdint>
#include <limits>

namespace {

// The power function the table is built with, written so that the compiler can run it: the table's
// first values are then constant data, and the run-time build gives the very same bits (plain IEEE
// double arithmetic, no library call whose last bit could differ).
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn2High = 0.693147180369123816490; // kLn2 split for an exact k x ln 2
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrt2 = 1.41421356237309504880;

// ln x for a finite x > 0.
constexpr double Log(double x)
{
    int32_t e = 0;
    while (x >= 2.0) {
        x *= 0.5;
        ++e;
    }
    while (x < 1.0) {
        x *= 2.0;
        --e;
    }
    if (x > kSqrt2) {
        x *= 0.5;
        ++e;
    }
    // ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.18: the odd series converges fast.
    const double s = (x - 1.0) / (x + 1.0);
    const double s2 = s * s;
    double term = s;
    double sum = 0.0;
    for (int32_t k = 1; k < 40; k += 2) {
        sum += term / double(k);
        term *= s2;
    }
    return 2.0 * sum + double(e) * kLn2;
}

// e^y for a finite y.
constexpr double Exp(double y)
{
    if (y > 709.0) return std::numeric_limits<double>::infinity();
    if (y < -745.0) return 0.0;
    const double kd = y / kLn2;
    const int32_t k = int32_t(kd < 0.0 ? kd - 0.5 : kd + 0.5);
    const double r = (y - double(k) * kLn2High) - double(k) * kLn2Low;
    double term = 1.0;
    double sum = 1.0;
    for (int32_t n = 1; n < 24; ++n) {
        term *= r / double(n);
        sum += term;
    }
    for (int32_t i = 0; i < k; ++i) sum *= 2.0;
    for (int32_t i = 0; i > k; --i) sum *= 0.5;
    return sum;
}

// x^y for x in 0..1; NaN for a NaN exponent.
constexpr double Pow(double x, double y)
{
    if (!(y == y)) return y;
    if (x == 1.0 || y == 0.0) return 1.0;
    if (x == 0.0) return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    return Exp(y * Log(x));
}

// Nearest integer in lo..hi, ties to even; NaN gives lo.
constexpr int32_t RoundClamped(double value, int32_t lo, int32_t hi)
{
    if (!(value == value) || value <= double(lo)) return lo;
    if (value >= double(hi)) return hi;
    // Adding and taking away 2^52 rounds to nearest, ties to even.
    constexpr double kWhole = 4503599627370496.0;
    return int32_t((value + kWhole) - kWhole);
}

constexpr void BuildTable(CGammaTable& table, double gamma)
{
    for (int32_t i = 0; i < CGammaTable::kLinearSize; ++i)
        table.toLinear[i] = uint16_t(RoundClamped(Pow(double(i) / 255.0, gamma) * 4095.0, 0, 4095));
    const double inverse = 1.0 / gamma;
    for (int32_t j = 0; j < CGammaTable::kGammaSize; ++j)
        table.toGamma[j] = uint8_t(RoundClamped(Pow(double(j) / 4095.0, inverse) * 255.0, 0, 255));
}

constexpr CGammaTable MakeTable(double gamma)
{
    CGammaTable table;
    BuildTable(table, gamma);
    return table;
}

} // namespace

constinit CGammaTable gGammaTable = MakeTable(CGammaTable::kDefaultGamma);

void CGammaTable::Build(double gamma) { BuildTable(*this, gamma); }

void gInitGammaTable() { gGammaTable.Build(CGammaTable::kDefaultGamma); }
