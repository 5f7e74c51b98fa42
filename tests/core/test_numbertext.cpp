// The shortest decimal of a double, which must be std::to_chars's text to the
// character: what vantorel-cli history and the Histograph's exports have
// always written.
#include "core/numbertext.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string toChars(double value)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string toCharsFixed(double value)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

// Each against the standard library, so that a mismatch names the value.
void expectSameAsToChars(const std::vector<double> &values)
{
    for (const double value : values) {
        ASSERT_EQ(numbertext::shortest(value), toChars(value)) << std::hexfloat << value;
        ASSERT_EQ(numbertext::shortestFixed(value), toCharsFixed(value)) << std::hexfloat << value;
    }
}

const double Max = std::numeric_limits<double>::max();
const double Tiny = std::numeric_limits<double>::denorm_min();

TEST(NumberText, WritesWhatToCharsWrites)
{
    const struct {
        double value;
        const char *shortest;
        const char *fixed;
    } cases[] = {
        {0.1, "0.1", "0.1"},
        {-2.5, "-2.5", "-2.5"},
        {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
        {1250.0 / 7, "178.57142857142858", "178.57142857142858"},  // a running mean: 17 digits
        {123456, "123456", "123456"},
        {1e4, "10000", "10000"},       // as long as "1e+04": fixed
        {1e5, "1e+05", "100000"},      // scientific once it is shorter
        {1.5e6, "1500000", "1500000"},
        {0.001, "0.001", "0.001"},
        {0.0001, "1e-04", "0.0001"},
        {1e-7, "1e-07", "0.0000001"},
        {1.5e300, "1.5e+300", nullptr},
        {1e23, "1e+23", "99999999999999991611392"},  // fixed writes the double's own digits
        {9007199254740993.0, "9007199254740992", "9007199254740992"},
        {Max, "1.7976931348623157e+308", nullptr},
        {Tiny, "5e-324", nullptr},
        {std::ldexp(1.0, -788), "6.142758149716505e-238", nullptr},  // next to a power of two
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan", "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan", "-nan"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(numbertext::shortest(c.value), c.shortest) << std::hexfloat << c.value;
        if (c.fixed) {
            EXPECT_EQ(numbertext::shortestFixed(c.value), c.fixed) << std::hexfloat << c.value;
        }
        EXPECT_EQ(numbertext::shortest(c.value), toChars(c.value)) << std::hexfloat << c.value;
        EXPECT_EQ(numbertext::shortestFixed(c.value), toCharsFixed(c.value)) << std::hexfloat << c.value;
    }
}

// Where the interval of a double is lopsided (a power of two, whose gap below
// is half the gap above) or its ends are decimals, and where notations change
// over (the powers of ten).
TEST(NumberText, PowersOfTwoAndTenAndTheirNeighbours)
{
    std::vector<double> values;
    const auto withNeighbours = [&](double v) {
        for (const double w : {std::nextafter(v, 0.0), v, std::nextafter(v, Max)}) {
            values.push_back(w);
            values.push_back(-w);
        }
    };
    for (int e = -1074; e <= 1023; ++e)
        withNeighbours(std::ldexp(1.0, e));
    for (int e = -323; e <= 308; ++e)
        withNeighbours(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
    for (int k = 0; k < 64; ++k)
        withNeighbours(std::ldexp(1.0, k) * 10);  // whole numbers past 2^53 and 2^64
    expectSameAsToChars(values);
}

TEST(NumberText, RandomDoubles)
{
    std::mt19937_64 random(20260613);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        // Any bit pattern: every exponent, subnormals among them.
        const double any = std::bit_cast<double>(random());
        if (std::isfinite(any))
            values.push_back(any);
        // Any mantissa in [2^-33, 2^53), where the program's values lie.
        values.push_back(std::ldexp(double(random() >> 11 | uint64_t(1) << 52), int(random() % 86) - 85));
        // Means, shares and coordinates as the program makes them.
        const double score = double(random() % 2000000);
        const double turns = double(1 + random() % 540);
        values.push_back(score / turns);
        values.push_back(100.0 * score / (score + double(random() % 5000000) + 1));
        values.push_back(std::ldexp(double(random() % 100000), -int(random() % 20)));
    }
    expectSameAsToChars(values);
}

} // namespace
