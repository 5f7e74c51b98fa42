// The portable x87 arithmetic: fixed cases whose bits are known, which must
// hold on every machine, and, where long double is the x87 format, the same
// operations compared bit for bit with the hardware over random operands.
#include "core/extended.h"
#include "core/wideint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using x87::Extended;

// Top is bit 63 of the significand, the x87's explicit integer bit. A normal number has it set, so
// sign-and-exponent 0x3FFF with Top alone is exactly 1.0.
constexpr uint64_t Top = uint64_t(1) << 63;
constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t Int64Max = std::numeric_limits<int64_t>::max();

// Builds a value straight from its 16-bit word (sign in bit 15, exponent biased by 0x3FFF) and its
// 64-bit significand. A case can then name any encoding, including unnormals and pseudo-denormals
// that no arithmetic produces.
Extended bits(uint16_t signExponent, uint64_t significand)
{
    return Extended::fromBits(signExponent, significand);
}

Extended integer(int64_t value)
{
    return Extended::fromInt(value);
}

Extended real(double value)
{
    return Extended::fromDouble(value);
}

// Prints four hex digits of sign and exponent, a colon, then sixteen of significand, so a mismatch
// shows every bit; 1.0 prints as 3FFF:8000000000000000. The 40-byte buffer holds those 21
// characters and the terminator with room to spare.
std::string hex(Extended e)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", unsigned(e.signExponent()),
                  static_cast<unsigned long long>(e.significand()));
    return text;
}

// memcpy gives the double's exact bits. Comparing them tells -0 from +0 and matches NaN payloads,
// where == on doubles would equate the zeros and never match a NaN.
uint64_t doubleBits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// ---------------------------------------------------------------------------
// Fixed cases: the expected bits are worked out from the format, so they hold
// on every machine.

struct OperationCase {
    const char *name;
    Extended a;
    // One of '+', '-' or '*'; apply reads any other character, '/' included, as division.
    char op;
    Extended b;
    Extended expected;
};

// The default branch turns every character but '+', '-' and '*' into division, which is how the
// '/' cases here and in compareOperation reach operator/.
Extended apply(char op, Extended a, Extended b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

// Infinity is exponent 0x7FFF with only the integer bit set. The indefinite NaN is negative with
// the top two significand bits set. Largest is the top finite exponent 0x7FFE with all 64 bits
// set. The smallest normal has exponent 1, and the smallest denormal has exponent 0 with only bit
// 0 set.
const Extended Infinity = bits(0x7FFF, Top);
const Extended MinusInfinity = bits(0xFFFF, Top);
const Extended Indefinite = bits(0xFFFF, 0xC000000000000000);
const Extended Largest = bits(0x7FFE, ~uint64_t(0));
const Extended SmallestNormal = bits(0x0001, Top);
const Extended SmallestDenormal = bits(0x0000, 1);

// Each case is judged by its bits, not its value. For a tie, 0x403E is exponent 63, so significand
// ...FE is the integer 2^64-2, and adding 0.5 lands exactly halfway to 2^64-1; even ...FE stays.
// From odd ...FF the tie rounds up to 2^64, and the significand overflows into exponent 0x403F
// with Top. For 1/3, 1.0101...×2^-2 gives exponent 0x3FFD; the 64 kept bits end in 0, and the bits
// below them exceed half a unit, so it rounds to ...AB.
const OperationCase OperationCases[] = {
    {"456 / 7125 rounds down, to just below 0.064", integer(456), '/', integer(7125),
     bits(0x3FFB, 0x83126E978D4FDF3B)},
    {"1 / 3 rounds up in the last bit", integer(1), '/', integer(3), bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
    {"2 / 3 rounds up in the last bit", integer(2), '/', integer(3), bits(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
    {"1 / 9 rounds down", integer(1), '/', integer(9), bits(0x3FFB, 0xE38E38E38E38E38E)},
    {"7 / 7 is exact", integer(7), '/', integer(7), integer(1)},
    {"-6 / 4 keeps the sign", integer(-6), '/', integer(4), real(-1.5)},
    {"a tie below an even significand stays", bits(0x403E, 0xFFFFFFFFFFFFFFFE), '+', real(0.5),
     bits(0x403E, 0xFFFFFFFFFFFFFFFE)},
    {"a tie below an odd significand rounds up and carries into the exponent",
     bits(0x403E, 0xFFFFFFFFFFFFFFFF), '+', real(0.5), bits(0x403F, Top)},
    {"just above a tie rounds up", bits(0x403E, 0xFFFFFFFFFFFFFFFE), '+', real(0.5000001),
     bits(0x403E, 0xFFFFFFFFFFFFFFFF)},
    {"a far smaller addend only tips a tie", bits(0x3FFF, Top | 1), '+', bits(0x3FBF, Top),
     bits(0x3FFF, Top | 2)},
    // Past a tie by less than a 113-bit format keeps: rounding first to such
    // a format (a 128-bit long double) lands on the tie, which then goes to
    // even, one unit short.
    {"a product just past a tie rounds up", bits(0x3FFF, 0xF2A74DE452E6B439), '*',
     bits(0x3FFF, 0x9149002BEC073374), bits(0x4000, 0x89B5F4FD2AE3745F)},
    {"a quotient just past a tie rounds up", bits(0x3FFF, 0x9397E6C087128A6F), '/',
     bits(0x3FFF, 0xD0B8599C724C60B2), bits(0x3FFE, 0xB506D1D357AEEF7F)},
    {"1 less 1 - 2^-64 cancels to 2^-64 exactly", integer(1), '-', bits(0x3FFE, ~uint64_t(0)),
     bits(0x3FBF, Top)},
    {"a sum of opposite numbers is +0", integer(-5), '+', integer(5), Extended()},
    {"a difference of equal negatives is +0", integer(-5), '-', integer(-5), Extended()},
    {"-0 plus -0 is -0", bits(0x8000, 0), '+', bits(0x8000, 0), bits(0x8000, 0)},
    {"-0 times 3 is -0", bits(0x8000, 0), '*', integer(3), bits(0x8000, 0)},
    {"(2^64 - 1)^2 rounds to 2^128 - 2^65", bits(0x403E, ~uint64_t(0)), '*', bits(0x403E, ~uint64_t(0)),
     bits(0x407E, 0xFFFFFFFFFFFFFFFE)},
    {"the largest number doubled overflows to infinity", Largest, '*', integer(2), Infinity},
    {"the largest number plus its last unit overflows", Largest, '+', bits(0x7FBE, Top), Infinity},
    {"a negative divided by zero is -infinity", integer(-1), '/', Extended(), MinusInfinity},
    {"0 / 0 is the indefinite NaN", Extended(), '/', Extended(), Indefinite},
    {"infinity less infinity is the indefinite NaN", Infinity, '-', Infinity, Indefinite},
    {"0 times infinity is the indefinite NaN", Extended(), '*', Infinity, Indefinite},
    {"a finite number over infinity is 0", integer(5), '/', MinusInfinity, bits(0x8000, 0)},
    {"half the smallest normal is a denormal", SmallestNormal, '*', real(0.5), bits(0x0000, Top >> 1)},
    {"half the smallest denormal ties down to 0", SmallestDenormal, '*', real(0.5), Extended()},
    {"three quarters of the smallest denormal rounds up to it", SmallestDenormal, '*', real(0.75),
     SmallestDenormal},
    {"half of three denormal units ties to two", bits(0x0000, 3), '*', real(0.5), bits(0x0000, 2)},
    {"a denormal rounds up into the normal range", bits(0x0001, ~uint64_t(0)), '*', real(0.5),
     SmallestNormal},
    {"two denormals add up to the smallest normal", bits(0x0000, Top - 1), '+', SmallestDenormal,
     SmallestNormal},
    {"a pseudo-denormal counts at the scale of exponent 1", bits(0x0000, Top), '+', integer(0),
     SmallestNormal},
    {"an unnormal is an invalid operand", bits(0x3FFF, Top >> 1), '+', integer(1), Indefinite},
    {"a pseudo-infinity is an invalid operand", integer(1), '*', bits(0x7FFF, 0), Indefinite},
    {"a quiet NaN passes through with its payload", bits(0x7FFF, 0xC000000000001234), '+', integer(1),
     bits(0x7FFF, 0xC000000000001234)},
    {"a signaling NaN comes out quiet", integer(1), '*', bits(0xFFFF, 0x8000000000001234),
     bits(0xFFFF, 0xC000000000001234)},
    {"a quiet NaN wins over a signaling one", bits(0x7FFF, 0x8000000000009999), '/',
     bits(0x7FFF, 0xC000000000000001), bits(0x7FFF, 0xC000000000000001)},
    {"between two quiet NaNs the larger significand wins", bits(0x7FFF, 0xC000000000000001), '-',
     bits(0xFFFF, 0xC000000000000002), bits(0xFFFF, 0xC000000000000002)},
};

// Comparing hex strings makes the sign of zero and NaN payloads count, and a failure prints both
// encodings under the case's name.
TEST(ExtendedOperations, GiveTheKnownBits)
{
    for (const OperationCase &c : OperationCases) {
        const Extended got = apply(c.op, c.a, c.b);
        EXPECT_EQ(hex(got), hex(c.expected)) << c.name;
    }
}

// Every int64 fits in 64 significand bits, so fromInt never rounds. 1000 is ten binary digits,
// giving exponent 0x3FFF+9 = 0x4008 and significand FA00... once its top bit is moved to bit 63.
// Int64Max has 63 digits, giving exponent 0x403D and a clear last bit. Int64Min is -2^63, giving
// 0xC03E with Top.
TEST(ExtendedConversions, FromIntIsExact)
{
    struct Case {
        int64_t value;
        Extended expected;
    } const cases[] = {
        {0, bits(0x0000, 0)},
        {1, bits(0x3FFF, Top)},
        {-1, bits(0xBFFF, Top)},
        {1000, bits(0x4008, 0xFA00000000000000)},
        {Int64Max, bits(0x403D, 0xFFFFFFFFFFFFFFFE)},
        {Int64Min, bits(0xC03E, Top)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(Extended::fromInt(c.value)), hex(c.expected)) << c.value;
}

// A double's 52 fraction bits sit just under the integer bit, leaving the low 11 bits zero, so
// 0.1's ...CCCD becomes ...CCCD000. The exponent is rebiased from 1023 to 0x3FFF, so the largest
// double's 2^1023 gives 0x43FE. The double denormal 2^-1074 becomes normal, 0x3FFF-1074 = 0x3BCD,
// because the extended range is wider.
TEST(ExtendedConversions, FromDoubleIsExact)
{
    struct Case {
        double value;
        Extended expected;
    } const cases[] = {
        {0.1, bits(0x3FFB, 0xCCCCCCCCCCCCD000)},
        {-0.0, bits(0x8000, 0)},
        {std::numeric_limits<double>::max(), bits(0x43FE, 0xFFFFFFFFFFFFF800)},
        {std::numeric_limits<double>::min(), bits(0x3C01, Top)},
        {std::numeric_limits<double>::denorm_min(), bits(0x3BCD, Top)},  // 2^-1074, normal here
        {-std::numeric_limits<double>::infinity(), MinusInfinity},
        {std::numeric_limits<double>::quiet_NaN(), bits(0x7FFF, 0xC000000000000000)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(Extended::fromDouble(c.value)), hex(c.expected)) << c.value;
}

// A double keeps 53 of the 64 bits, so 11 are dropped, and a tie is exactly 0x400 in them. 1 +
// 2^-53 ties onto an even last bit and stays 1.0. With 0xC00 the kept last bit is odd, so it
// rounds up to ...002. Below 2^-1022 the double keeps fewer bits, which moves the tie. A NaN's
// payload shifts right by 11, so bit 61 becomes bit 50 and bit 11 becomes bit 0, and the result
// has the double's quiet bit set.
TEST(ExtendedConversions, ToDoubleRoundsToNearestEven)
{
    struct Case {
        const char *name;
        Extended value;
        uint64_t expected;  // the double's bits
    } const cases[] = {
        {"1 + 2^-53 ties down to 1", bits(0x3FFF, 0x8000000000000400), 0x3FF0000000000000},
        {"1 + 3 * 2^-53 ties up", bits(0x3FFF, 0x8000000000000C00), 0x3FF0000000000002},
        {"1 + 2^-53 + 2^-63 rounds up", bits(0x3FFF, 0x8000000000000401), 0x3FF0000000000001},
        {"1/3 rounds down", integer(1) / integer(3), 0x3FD5555555555555},
        {"the largest double stays", bits(0x43FE, 0xFFFFFFFFFFFFF800), 0x7FEFFFFFFFFFFFFF},
        {"just below the largest double's tie rounds down", bits(0x43FE, 0xFFFFFFFFFFFFFBFF),
         0x7FEFFFFFFFFFFFFF},
        {"the largest double's tie overflows", bits(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000},
        {"2^1024 is too large", bits(0x43FF, Top), 0x7FF0000000000000},
        {"2^-1075 ties down to 0", bits(0x3BCC, Top), 0x0000000000000000},
        {"1.5 * 2^-1075 rounds up to the smallest denormal", bits(0x3BCC, 0xC000000000000000),
         0x0000000000000001},
        {"-3 * 2^-1075 ties to the even denormal", bits(0xBBCD, 0xC000000000000000), 0x8000000000000002},
        {"just below 2^-1022 rounds up to the smallest normal", bits(0x3C00, ~uint64_t(0)),
         0x0010000000000000},
        {"a tiny extended is 0", SmallestDenormal, 0},
        {"-0 stays -0", bits(0x8000, 0), 0x8000000000000000},
        {"a NaN keeps its sign and top payload bits", bits(0xFFFF, 0x8000000000000800 | (Top >> 2)),
         0xFFF8000000000001 | (uint64_t(1) << 50)},
        {"an unnormal is the indefinite NaN", bits(0x3FFF, 1), 0xFFF8000000000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doubleBits(c.value.toDouble()), c.expected) << c.name;
}

// Truncation goes toward zero. The 32-bit results expected are the low 32 bits of the 64-bit ones,
// so 3000000000 - 2^32 = -1294967296, and Int64Max gives -1. Anything outside the int64 range,
// infinity or NaN gives Int64Min, whose low half is 0. 456/7125*1000 is 64 in exact arithmetic,
// but the rounded quotient falls just short, so it truncates to 63.
TEST(ExtendedConversions, TruncateTowardZero)
{
    struct Case {
        const char *name;
        Extended value;
        int64_t expected64;
        int32_t expected32;
    } const cases[] = {
        {"2.9", real(2.9), 2, 2},
        {"-2.9", real(-2.9), -2, -2},
        {"0.999", real(0.999), 0, 0},
        {"just below 64, from 456 / 7125 * 1000", integer(456) / integer(7125) * integer(1000), 63, 63},
        {"a denormal", SmallestDenormal, 0, 0},
        {"3000000000 keeps its low 32 bits", integer(3000000000), 3000000000, -1294967296},
        {"2^32 + 7 keeps 7", integer((int64_t(1) << 32) + 7), (int64_t(1) << 32) + 7, 7},
        {"2^63 - 1 fits", integer(Int64Max), Int64Max, -1},
        {"2^63 - 0.5 fits", bits(0x403D, ~uint64_t(0)), Int64Max, -1},
        {"-2^63 fits", integer(Int64Min), Int64Min, 0},
        {"-2^63 - 0.5 truncates to -2^63", bits(0xC03E, Top) - real(0.5), Int64Min, 0},
        {"2^63 is out of range", bits(0x403E, Top), Int64Min, 0},
        {"-2^64 is out of range", bits(0xC03F, Top), Int64Min, 0},
        {"infinity", Infinity, Int64Min, 0},
        {"a NaN", Indefinite, Int64Min, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value.truncToInt64(), c.expected64) << c.name;
        EXPECT_EQ(c.value.truncToInt32(), c.expected32) << c.name;
    }
}

TEST(ExtendedTests, ZeroAndNegative)
{
    // The tests expect isNegative only for values below zero: -0 and the negative indefinite NaN
    // are not negative, although both have the sign bit set.
    EXPECT_TRUE(Extended().isZero());
    EXPECT_TRUE(bits(0x8000, 0).isZero());
    EXPECT_FALSE(SmallestDenormal.isZero());
    EXPECT_TRUE(integer(-3).isNegative());
    EXPECT_TRUE(MinusInfinity.isNegative());
    EXPECT_FALSE(integer(3).isNegative());
    EXPECT_FALSE(bits(0x8000, 0).isNegative());  // -0 is not below zero
    EXPECT_FALSE(Indefinite.isNegative());
}

// ---------------------------------------------------------------------------
// The 128-bit helpers under the arithmetic, on cases that exercise their
// carries and the quotient-digit corrections.

TEST(WideInt, MultiplyCarriesThroughTheMiddle)
{
    // (2^64-1)^2 = 2^128 - 2^65 + 1, so the high word is 2^64-2 and the low word is 1. The cross
    // products' sums must carry into the high word.
    const wideint::U128 all = wideint::mulWide(~uint64_t(0), ~uint64_t(0));
    EXPECT_EQ(all.hi, 0xFFFFFFFFFFFFFFFEu);
    EXPECT_EQ(all.lo, 1u);
    const wideint::U128 mixed = wideint::mulWide(0xFFFFFFFF00000001u, 0x00000001FFFFFFFFu);
    EXPECT_EQ(mixed.hi, 0x1FFFFFFFDu);
    EXPECT_EQ(mixed.lo, 0x00000002FFFFFFFFu);
}

// divWide divides hi:lo by divisor and returns the quotient with the remainder through the
// pointer. In every case hi < divisor, so the quotient fits in 64 bits. 1000 / 7 = 142 remainder
// 6, and 2·2^64 / 3 is 0xAAAA...AA with remainder 2, since 3 × that quotient is 2^65 - 2.
TEST(WideInt, DivideNeedsCorrectedDigits)
{
    struct Case {
        uint64_t hi, lo, divisor, quotient, remainder;
    } const cases[] = {
        // The largest quotient: each digit's first estimate is 2^32.
        {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE},
        // Both estimated digits two too large.
        {0xA2CF179F66E47927, 0x469A8A20B05C4A59, 0xA9606598F23562B7, 0xF612D56FF7F79CAE,
         10791474052940344823u},
        // The first digit two too large, the second right.
        {0x7FA62224BF4150B4, 0xB3AC7BDBDEA3D039, 0x8C6835EAF556E4D5, 0xE8BD0F3685A9D9C1,
         637207208627256996},
        // An unnormalized divisor is shifted first.
        {0, 1000, 7, 142, 6},
        {2, 0, 3, 0xAAAAAAAAAAAAAAAA, 2},
    };
    for (const Case &c : cases) {
        uint64_t remainder = 0;
        EXPECT_EQ(wideint::divWide(c.hi, c.lo, c.divisor, &remainder), c.quotient) << c.divisor;
        EXPECT_EQ(remainder, c.remainder) << c.divisor;
    }
}

#ifdef __SIZEOF_INT128__
// The fixed seed repeats the same million draws on each run. hi is drawn modulo d, which keeps hi
// < d, the precondition that lets the quotient fit in 64 bits.
TEST(WideInt, AgreesWithTheCompilersInt128)
{
    using u128 = unsigned __int128;
    std::mt19937_64 random(20240601);
    for (int n = 0; n < 1000000; ++n) {
        // Divisors of every width, some with long runs of ones or zeros.
        const uint64_t a = random() >> (random() % 64);
        uint64_t d = (random() | 1) >> (random() % 64);
        // One draw in four is a run of ones, ~0 >> k, with bit 0 or bit 1 sometimes flipped by XOR
        // with 1 or 2. These divisors test the digit estimates at their extremes.
        if (n % 4 == 0)
            d = (~uint64_t(0) >> (random() % 64)) ^ (random() % 3);
        // A divisor can come out 0: a shift can empty it, and ~0 >> 63 is 1, which XOR 1 turns
        // into 0. Dividing by it would be undefined, so it becomes 1.
        if (d == 0)
            d = 1;
        const wideint::U128 p = wideint::mulWide(a, d);
        ASSERT_EQ((u128(p.hi) << 64) | p.lo, u128(a) * d);
        const uint64_t hi = random() % d;
        const uint64_t lo = random();
        uint64_t remainder = 0;
        const uint64_t q = wideint::divWide(hi, lo, d, &remainder);
        const u128 dividend = (u128(hi) << 64) | lo;
        ASSERT_EQ(q, uint64_t(dividend / d)) << hi << ' ' << lo << ' ' << d;
        ASSERT_EQ(remainder, uint64_t(dividend % d)) << hi << ' ' << lo << ' ' << d;
    }
}
#else
TEST(WideInt, AgreesWithTheCompilersInt128)
{
    GTEST_SKIP() << "no 128-bit integer type here";
}
#endif

// ---------------------------------------------------------------------------
// Random comparisons with the x87 itself, where long double is its format.

class AgainstX87 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only a 64-bit binary significand marks long double as the x87 format. GTEST_SKIP in
        // SetUp skips the test body as well.
        if (std::numeric_limits<long double>::digits != 64 || std::numeric_limits<long double>::radix != 2)
            GTEST_SKIP() << "long double is not the x87 extended format here";
    }

    // Room for the 10 bytes of the format even where long double is smaller
    // (the tests then skip, but the code must still build).
    static constexpr size_t RawSize = sizeof(long double) < 10 ? 10 : sizeof(long double);

    // Lays out the 10 stored bytes: the significand in bytes 0 to 7, then the sign-and-exponent
    // word in bytes 8 and 9, both in the host's byte order. Any padding beyond byte 10 stays zero.
    static long double toLong(Extended e)
    {
        unsigned char raw[RawSize] = {};
        const uint64_t significand = e.significand();
        const uint16_t signExponent = e.signExponent();
        std::memcpy(raw, &significand, 8);
        std::memcpy(raw + 8, &signExponent, 2);
        long double value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }

    // The reverse of toLong. Bytes past the tenth are ignored, so padding never reaches the
    // comparison.
    static Extended fromLong(long double value)
    {
        unsigned char raw[RawSize] = {};
        std::memcpy(raw, &value, sizeof value);
        uint64_t significand;
        uint16_t signExponent;
        std::memcpy(&significand, raw, 8);
        std::memcpy(&signExponent, raw + 8, 2);
        return Extended::fromBits(signExponent, significand);
    }

    // Compares encodings, not values, so +0 differs from -0 and NaNs must agree in sign and
    // payload.
    static bool same(Extended a, Extended b)
    {
        return a.signExponent() == b.signExponent() && a.significand() == b.significand();
    }

    // Operands from a few families, each aimed at a part of the arithmetic.
    Extended next(int family)
    {
        // Bit 15 of the word, applied to every family but 0.
        const uint16_t sign = (m_random() & 1) ? 0x8000 : 0;
        switch (family) {
        // Integers within ±10000000, or a quotient of an integer within ±1000000 by 1 to 999
        // rounded to a double. The divisor can never be 0.
        case 0: {  // the chart's own: integers and doubles of moderate size
            if (m_random() & 1)
                return integer(int64_t(m_random() % 20000001) - 10000000);
            return real(double(int64_t(m_random() % 2000001) - 1000000) / double(m_random() % 999 + 1));
        }
        case 1:  // normal numbers within 2^±80 of 1
            // Exponents 0x3FFF-80 through 0x3FFF+80. Setting Top keeps each one normal.
            return bits(uint16_t(sign | (0x3FFF - 80 + m_random() % 161)), m_random() | Top);
        case 2: {  // close to 1, so that sums cancel and ties are near
            // Shifting by a random amount leaves runs of zeros in tail. The significand lies just
            // above the integer bit or just below all ones. With exponents 0x3FFD to 0x3FFF, the
            // values sit on either side of the powers of two from 1/4 to 2.
            const uint64_t tail = m_random() >> (m_random() % 64);
            const uint64_t significand = (m_random() & 1) ? Top | tail : ~uint64_t(0) - tail;
            return bits(uint16_t(sign | (0x3FFF - m_random() % 3)), significand);
        }
        case 3:  // the edges of the range: overflow, underflow and denormals
            // One time in four the exponent is 0 with any significand: zero, a denormal, or a
            // pseudo-denormal when bit 63 survives. Otherwise a normal comes within 200 exponents
            // of the bottom or of 0x7FFE.
            if (m_random() % 4 == 0)
                return bits(sign, m_random() >> (m_random() % 64));
            return bits(uint16_t(sign | ((m_random() & 1) ? m_random() % 200 : 0x7FFE - m_random() % 200)),
                        m_random() | Top);
        default: {  // special values and encodings
            // NaN significands with the quiet bit set or clear. Top alone is left out, because
            // with exponent 0x7FFF that is infinity. Two entries appear twice, so they are drawn
            // twice as often.
            static const uint64_t nanSignificands[] = {0xC000000000000000, 0x8000000000000001,
                                                       0xC000000000000001, 0xFFFFFFFFFFFFFFFF,
                                                       0x8000000000000001, 0xC000000000000000};
            switch (m_random() % 6) {
            case 0: return bits(sign, 0);
            case 1: return bits(uint16_t(sign | 0x7FFF), Top);
            case 2: return bits(uint16_t(sign | 0x7FFF), nanSignificands[m_random() % 6]);
            // Bit 63 is cleared, which makes an unnormal for a nonzero exponent, or a denormal or
            // zero for exponent 0.
            case 3: return bits(uint16_t(sign | (m_random() % 0x7FFF)), m_random() >> 1);  // unnormal
            case 4: return bits(sign, m_random() | Top);                                   // pseudo-denormal
            // Normals from 1 up to just below 2^10.
            default: return bits(uint16_t(sign | (0x3FFF + m_random() % 10)), m_random() | Top);
            }
        }
        }
    }

    // Feeds the same two encodings to the portable operation and to the host's long double. The
    // hardware result comes back through fromLong. ASSERT stops at the first mismatch and prints
    // both operands and both results.
    void compareOperation(char op, int rounds)
    {
        for (int n = 0; n < rounds; ++n) {
            // Both families are drawn from 0 to 4, so every pairing occurs, including special with
            // special.
            const int familyA = int(m_random() % 5), familyB = int(m_random() % 5);
            const Extended a = next(familyA), b = next(familyB);
            long double x = toLong(a), y = toLong(b), want;
            switch (op) {
            case '+': want = x + y; break;
            case '-': want = x - y; break;
            case '*': want = x * y; break;
            default: want = x / y; break;
            }
            const Extended got = apply(op, a, b);
            ASSERT_TRUE(same(got, fromLong(want)))
                << hex(a) << ' ' << op << ' ' << hex(b) << " = " << hex(fromLong(want)) << ", not " << hex(got);
        }
    }

    // A fixed seed, and each test gets a fresh fixture, so every test sees the same operands on
    // every run.
    std::mt19937_64 m_random{0x5EED};
};

constexpr int Rounds = 1000000;

TEST_F(AgainstX87, Addition)
{
    compareOperation('+', Rounds);
}

TEST_F(AgainstX87, Subtraction)
{
    compareOperation('-', Rounds);
}

TEST_F(AgainstX87, Multiplication)
{
    compareOperation('*', Rounds);
}

TEST_F(AgainstX87, Division)
{
    compareOperation('/', Rounds);
}

TEST_F(AgainstX87, ChainsOfTheChartsSteps)
{
    // A running mean and a scaled position, step by step, as the chart does
    // them: each intermediate stays in extended until it is stored.
    for (int n = 0; n < Rounds / 10; ++n) {
        // Heights below 4000 and a maxScore of at least 1, so the integer division never divides
        // by zero.
        const int64_t height = int64_t(m_random() % 4000);
        const int64_t maxScore = int64_t(m_random() % 2000000000) + 1;
        const double mean = double(int64_t(m_random() % 4000000001) - 2000000000) / double(m_random() % 540 + 1);
        // Each operator rounds once to 64 bits, as the long double expression rounds after its
        // division and again after its multiplication. The double mean is converted exactly first.
        const Extended got = integer(height) / integer(maxScore) * real(mean);
        const long double want = static_cast<long double>(height) / static_cast<long double>(maxScore)
                                 * static_cast<long double>(mean);
        ASSERT_TRUE(same(got, fromLong(want))) << height << ' ' << maxScore << ' ' << mean;
    }
}

TEST_F(AgainstX87, FromIntAndFromDouble)
{
    for (int n = 0; n < Rounds; ++n) {
        // Shifting by a random amount gives integers of every width. The negations check both
        // signs.
        const int64_t i = int64_t(m_random() >> (m_random() % 64));
        ASSERT_TRUE(same(Extended::fromInt(i), fromLong(static_cast<long double>(i)))) << i;
        ASSERT_TRUE(same(Extended::fromInt(-i), fromLong(static_cast<long double>(-i)))) << -i;
        uint64_t raw = m_random();
        // Every eighth draw clears the exponent field, for denormals and zeros. The next one sets
        // all of it, for infinities and NaNs.
        if (n % 8 == 0)
            raw &= 0x800FFFFFFFFFFFFF;  // denormals
        else if (n % 8 == 1)
            raw |= 0x7FF0000000000000;  // infinities and NaNs, signaling ones too
        double d;
        std::memcpy(&d, &raw, sizeof d);
        ASSERT_TRUE(same(Extended::fromDouble(d), fromLong(static_cast<long double>(d)))) << std::hex << raw;
    }
}

TEST_F(AgainstX87, ToDouble)
{
    for (int n = 0; n < Rounds; ++n) {
        Extended e = next(int(m_random() % 5));
        // Exponents from 2^-1022 down to 2^-1091 pass below the smallest double denormal, 2^-1074.
        // Exponents 2^1021 to 2^1023 are where rounding up can overflow to infinity.
        if (n % 3 == 0)  // the range where doubles run out: overflow and denormals
            e = bits(uint16_t((m_random() & 0x8000) | ((m_random() & 1) ? 0x3FFF - 1022 - m_random() % 70
                                                                         : 0x3FFF + 1023 - m_random() % 3)),
                     m_random() | Top);
        // The volatile value is read at run time, so the hardware converts the stored encoding to
        // double.
        const volatile long double value = toLong(e);
        const double want = static_cast<double>(value);
        ASSERT_EQ(doubleBits(e.toDouble()), doubleBits(want)) << hex(e);
    }
}

TEST_F(AgainstX87, Truncation)
{
    for (int n = 0; n < Rounds; ++n) {
        Extended e = next(int(m_random() % 5));
        if (n % 2 == 0)  // around the edges of the 64-bit range
            e = bits(uint16_t((m_random() & 0x8000) | (0x3FFF + 60 + m_random() % 5)), m_random() | Top);
        const long double value = toLong(e);
        // Out of range the hardware gives the integer indefinite, which a C++
        // cast does not promise; so it is only asked about values in range.
        int64_t want = Int64Min;
        // Both bounds are exact in a 64-bit significand. -(2^63+1) is excluded, but -2^63-0.5
        // passes and truncates to Int64Min. 2^63 itself fails, so want stays Int64Min, the result
        // the fixed cases expect out of range.
        if (value > -9223372036854775809.0L && value < 9223372036854775808.0L)
            want = static_cast<int64_t>(value);
        ASSERT_EQ(e.truncToInt64(), want) << hex(e);
        // Converting to int32_t keeps the low 32 bits, as the fixed cases expect of truncToInt32.
        ASSERT_EQ(e.truncToInt32(), int32_t(want)) << hex(e);
    }
}

} // namespace
