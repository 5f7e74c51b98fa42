// The shortest decimal of a double, by exact integer arithmetic: 128 bits
// where the values we write lie, as many as it takes elsewhere. Not through
// the C library: MinGW's strtod misreads some decimals next to a power of two.
//
// A double v = m * 2^e (m a 53-bit whole number) stands for every real number
// that rounds to it: the interval from halfway to the double below to
// halfway to the double above, its ends included when m is even (a reader
// rounds a tie to the even neighbour). The shortest decimal is the one in
// that interval with the fewest significant digits; of several, the one
// nearest v, and of two equally near, the even one. That is what
// std::to_chars gives.
#include "core/numbertext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>

namespace numbertext {

namespace {

// value = digits * 10^exponent, digits without trailing zeros.
struct Decimal {
    uint64_t digits = 0;
    int exponent = 0;
};

int digitCount(uint64_t n)
{
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

Decimal withoutTrailingZeros(Decimal d)
{
    while (d.digits != 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

constexpr auto PowersOfFive = [] {
    std::array<uint64_t, 28> powers{};
    uint64_t power = 1;
    for (uint64_t &p : powers) {
        p = power;
        power *= 5;
    }
    return powers;
}();

// Where the fraction that a division by a power of ten drops stands against
// one half.
enum class Fraction { Zero, BelowHalf, Half, AboveHalf };

// Exactly, with 128-bit integers, for v in [2^-33, 2^53): every mean, share
// and coordinate the program writes, and every whole number the double holds
// exactly. Scaled by 10^K, chosen so that v * 10^K has 18 or 19 digits, the
// interval holds several whole numbers; digits are dropped from its ends for
// as long as a whole number still lies between them.
Decimal shortestExact(uint64_t m, int e, bool lowerGapIsHalf)
{
    // floor(log10(2^(e + 52))), which is floor(log10(v)) or one less.
    const int n = e + 52;
    const int log10Estimate = (n * 78913) >> 18;
    const int k = 17 - log10Estimate;  // 2 to 27, so 5^k < 2^63
    const uint64_t power = PowersOfFive[size_t(k)];
    // v * 10^k = 4m * 5^k * 2^(e - 2 + k), and e - 2 + k is 0 or below.
    const int shift = -(e - 2 + k);
    using Wide = unsigned __int128;
    const auto scaled = [&](uint64_t numerator, Wide &remainder) {
        const Wide product = Wide(numerator) * power;
        remainder = shift == 0 ? 0 : product & ((Wide(1) << shift) - 1);
        return uint64_t(product >> shift);
    };
    const bool even = (m & 1) == 0;
    Wide lowRest = 0, highRest = 0, valueRest = 0;
    const uint64_t lowFloor = scaled(4 * m - (lowerGapIsHalf ? 1 : 2), lowRest);
    const uint64_t highFloor = scaled(4 * m + 2, highRest);
    uint64_t value = scaled(4 * m, valueRest);

    // The least and the greatest whole number in the interval, at 10^-k.
    uint64_t low = lowFloor + (lowRest == 0 && even ? 0 : 1);
    uint64_t high = highFloor - (highRest == 0 && !even ? 1 : 0);
    Fraction dropped = valueRest == 0           ? Fraction::Zero
        : valueRest < (Wide(1) << (shift - 1))  ? Fraction::BelowHalf
        : valueRest == (Wide(1) << (shift - 1)) ? Fraction::Half
                                                : Fraction::AboveHalf;
    int exponent = -k;
    while ((low + 9) / 10 <= high / 10) {
        low = (low + 9) / 10;
        high /= 10;
        const uint64_t digit = value % 10;
        value /= 10;
        if (digit == 0 && dropped == Fraction::Zero)
            dropped = Fraction::Zero;
        else if (digit < 5)
            dropped = Fraction::BelowHalf;
        else if (digit == 5)
            dropped = dropped == Fraction::Zero ? Fraction::Half : Fraction::AboveHalf;
        else
            dropped = Fraction::AboveHalf;
        ++exponent;
    }
    uint64_t digits = value;
    if (dropped == Fraction::AboveHalf || (dropped == Fraction::Half && (value & 1) != 0))
        ++digits;
    // Rounding may step out of the interval where it is lopsided (v a power
    // of two); its nearer end is then the nearest that reads back.
    if (digits < low)
        digits = low;
    if (digits > high)
        digits = high;
    return withoutTrailingZeros({digits, exponent});
}

// A whole number of up to 1280 bits, enough for any double scaled by the
// powers of ten that bring it to its digits: the few operations the digit
// generation below needs.
class BigNumber {
public:
    explicit BigNumber(uint64_t value = 0)
    {
        m_words[0] = uint32_t(value);
        m_words[1] = uint32_t(value >> 32);
        m_size = value == 0 ? 0 : value >> 32 ? 2 : 1;
    }

    void multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (int i = 0; i < m_size; ++i) {
            carry += uint64_t(m_words[i]) * factor;
            m_words[i] = uint32_t(carry);
            carry >>= 32;
        }
        if (carry != 0)
            m_words[m_size++] = uint32_t(carry);
    }

    void multiplyByPowerOfTen(int exponent)
    {
        for (; exponent >= 9; exponent -= 9)
            multiply(1000000000);
        for (; exponent > 0; --exponent)
            multiply(10);
    }

    void shiftLeft(int bits)
    {
        if (m_size == 0)
            return;
        const int words = bits / 32, rest = bits % 32;
        for (int i = m_size - 1; i >= 0; --i) {
            const uint64_t moved = uint64_t(m_words[i]) << rest;
            m_words[i + words + 1] |= uint32_t(moved >> 32);
            m_words[i + words] = uint32_t(moved);
        }
        for (int i = 0; i < words; ++i)
            m_words[i] = 0;
        m_size += words + 1;
        trim();
    }

    // The remainder; the number becomes the quotient.
    uint32_t divide(uint32_t divisor)
    {
        uint64_t rest = 0;
        for (int i = m_size - 1; i >= 0; --i) {
            rest = rest << 32 | m_words[i];
            m_words[i] = uint32_t(rest / divisor);
            rest %= divisor;
        }
        trim();
        return uint32_t(rest);
    }

    bool isZero() const { return m_size == 0; }

    friend BigNumber operator+(const BigNumber &a, const BigNumber &b)
    {
        BigNumber sum;
        uint64_t carry = 0;
        const int size = std::max(a.m_size, b.m_size);
        for (int i = 0; i < size; ++i) {
            carry += uint64_t(a.m_words[i]) + b.m_words[i];
            sum.m_words[i] = uint32_t(carry);
            carry >>= 32;
        }
        sum.m_words[size] = uint32_t(carry);
        sum.m_size = size + 1;
        sum.trim();
        return sum;
    }

    // a - b, for b no greater than a.
    friend BigNumber operator-(const BigNumber &a, const BigNumber &b)
    {
        BigNumber difference;
        int64_t borrow = 0;
        for (int i = 0; i < a.m_size; ++i) {
            borrow += int64_t(a.m_words[i]) - b.m_words[i];
            difference.m_words[i] = uint32_t(borrow);
            borrow = borrow < 0 ? -1 : 0;
        }
        difference.m_size = a.m_size;
        difference.trim();
        return difference;
    }

    friend std::strong_ordering operator<=>(const BigNumber &a, const BigNumber &b)
    {
        if (a.m_size != b.m_size)
            return a.m_size <=> b.m_size;
        for (int i = a.m_size - 1; i >= 0; --i) {
            if (a.m_words[i] != b.m_words[i])
                return a.m_words[i] <=> b.m_words[i];
        }
        return std::strong_ordering::equal;
    }

private:
    void trim()
    {
        while (m_size > 0 && m_words[m_size - 1] == 0)
            --m_size;
    }

    std::array<uint32_t, 41> m_words{};  // least significant first; zero past m_size
    int m_size = 0;
};

// For every other double, exactly, digit by digit (Steele and White's free
// format, as Burger and Dybvig scale it): v = r / s, its interval reaching
// down by below / s and up by above / s, each scaled by ten per digit. The
// digits stop where the number so far, or that number with its last digit
// one up, lies in the interval.
Decimal shortestGenerated(uint64_t m, int e, bool lowerGapIsHalf)
{
    // Doubled, or quadrupled where the gap below is half the gap above, so
    // that both half-gaps are whole numbers.
    const int doubling = lowerGapIsHalf ? 2 : 1;
    BigNumber r(m), s(1), above(1), below(1);
    r.shiftLeft(1 + (doubling - 1));
    s.shiftLeft(1 + (doubling - 1));
    above.shiftLeft(doubling - 1);
    if (e >= 0) {
        r.shiftLeft(e);
        above.shiftLeft(e);
        below.shiftLeft(e);
    } else {
        s.shiftLeft(-e);
    }
    const bool inclusive = (m & 1) == 0;
    // The decimal exponent: the least k with the interval's top below 10^k
    // (or at it, when the top is excluded), estimated from the binary
    // exponent and then corrected.
    const int topBits = std::bit_width(m) + e;
    int k = int(std::ceil((topBits - 1) * 0.30102999566398114));
    if (k >= 0)
        s.multiplyByPowerOfTen(k);
    else {
        r.multiplyByPowerOfTen(-k);
        above.multiplyByPowerOfTen(-k);
        below.multiplyByPowerOfTen(-k);
    }
    const auto reachesTop = [&] {
        const auto top = r + above <=> s;
        return inclusive ? top >= 0 : top > 0;
    };
    while (reachesTop()) {
        s.multiply(10);
        ++k;
    }
    uint64_t digits = 0;
    int count = 0;
    for (;;) {
        r.multiply(10);
        above.multiply(10);
        below.multiply(10);
        uint32_t digit = 0;
        while (r >= s) {
            r = r - s;
            ++digit;
        }
        const bool low = inclusive ? r <= below : r < below;
        const bool high = reachesTop();
        digits = digits * 10 + digit;
        ++count;
        if (!low && !high)
            continue;
        if (low && high) {
            // Both this digit and the next one up lie in the interval: the
            // nearer, and of two equally near the even one.
            BigNumber twice = r + r;
            const auto half = twice <=> s;
            if (half > 0 || (half == 0 && (digit & 1) != 0))
                ++digits;
        } else if (high) {
            ++digits;
        }
        break;
    }
    return withoutTrailingZeros({digits, k - count});
}

// v finite and above zero.
Decimal shortestDecimal(double v)
{
    const auto bits = std::bit_cast<uint64_t>(v);
    const int biased = int(bits >> 52);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    // A subnormal has no hidden bit and the least exponent.
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int e = biased == 0 ? -1074 : biased - 1075;
    const bool lowerGapIsHalf = fraction == 0 && biased > 1;
    if (biased != 0 && e + 52 >= -33 && e <= 0)
        return shortestExact(m, e, lowerGapIsHalf);
    return shortestGenerated(m, e, lowerGapIsHalf);
}

void appendDigits(std::string &out, uint64_t digits)
{
    char text[20];
    char *first = text + sizeof text;
    do {
        *--first = char('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    out.append(first, text + sizeof text);
}

// The whole number v exactly, as printf's "%.0f" writes it.
void appendWhole(std::string &out, double v)
{
    if (v < 18446744073709551616.0) {
        appendDigits(out, uint64_t(v));
        return;
    }
    // m * 2^e, e above 0, nine digits at a time from the lowest.
    const auto bits = std::bit_cast<uint64_t>(v);
    BigNumber whole((bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52));
    whole.shiftLeft(int(bits >> 52) - 1075);
    std::string digits;
    while (!whole.isZero()) {
        uint32_t group = whole.divide(1000000000);
        for (int i = 0; i < 9; ++i) {
            digits += char('0' + group % 10);
            group /= 10;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    out.append(digits.rbegin(), digits.rend());
}

void appendFixed(std::string &out, double v, Decimal d)
{
    if (d.exponent >= 0) {
        // A whole number is written out "as if by printf": the double's own
        // digits, which past 2^53 the shortest digits and their zeros may
        // not be.
        appendWhole(out, v);
        return;
    }
    const size_t start = out.size();
    appendDigits(out, d.digits);
    const size_t length = out.size() - start;
    const size_t fractionDigits = size_t(-d.exponent);
    if (length <= fractionDigits) {
        out.insert(start, fractionDigits - length, '0');
        out.insert(start, "0.");
    } else {
        out.insert(out.size() - fractionDigits, 1, '.');
    }
}

void appendScientific(std::string &out, Decimal d)
{
    const size_t start = out.size();
    appendDigits(out, d.digits);
    const int length = int(out.size() - start);
    if (length > 1)
        out.insert(start + 1, 1, '.');
    const int exponent = d.exponent + length - 1;
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude >= 100)
        out += char('0' + magnitude / 100);
    out += char('0' + magnitude / 10 % 10);
    out += char('0' + magnitude % 10);
}

// "inf", "nan", "0" with their signs; false for any other value.
bool appendSpecial(std::string &out, double value)
{
    if (std::signbit(value))
        out += '-';
    if (std::isnan(value))
        out += "nan";
    else if (std::isinf(value))
        out += "inf";
    else if (value == 0)
        out += '0';
    else
        return false;
    return true;
}

} // namespace

std::string shortest(double value)
{
    std::string text;
    if (appendSpecial(text, value))
        return text;
    const double v = std::fabs(value);
    const Decimal d = shortestDecimal(v);
    // Fixed is no longer than scientific while the exponent stays within
    // these bounds; one digit alone has no point to write in scientific.
    const int length = digitCount(d.digits);
    const int lowest = -(length + 3) + (length == 1 ? 1 : 0);
    const int highest = 5 - (length == 1 ? 1 : 0);
    if (d.exponent >= lowest && d.exponent <= highest)
        appendFixed(text, v, d);
    else
        appendScientific(text, d);
    return text;
}

std::string shortestFixed(double value)
{
    std::string text;
    if (appendSpecial(text, value))
        return text;
    const double v = std::fabs(value);
    appendFixed(text, v, shortestDecimal(v));
    return text;
}

} // namespace numbertext
