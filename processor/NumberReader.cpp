#include "NumberReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace
{
/** The digits of a number's text, as significand × 10^exponent: the significand's digits without
    leading zeros, at most keptDigits of them, and whether any digit beyond them was not 0. */
struct DecimalDigits
{
    std::string significand;
    long long exponent = 0;
    bool truncated = false;

    void add (char digit, bool afterPoint)
    {
        if (significand.empty() && digit == '0')
        {
            if (afterPoint)
                --exponent;
            return;
        }

        if (significand.size() < static_cast<size_t> (NumberReader::keptDigits))
        {
            significand += digit;
            if (afterPoint)
                --exponent;
            return;
        }

        truncated = truncated || digit != '0';
        if (! afterPoint)
            ++exponent;
    }
};

bool isAsciiDigit (char c) { return c >= '0' && c <= '9'; }

/** `word` in lower-case ASCII; compared without the host's locale, as JUCE compares it. */
bool startsWithIgnoringCase (const char* text, const char* word)
{
    for (; *word != 0; ++text, ++word)
        if (*text != *word && *text != *word - 'a' + 'A')
            return false;
    return true;
}
} // namespace

double NumberReader::read (const juce::String& text)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // JUCE skips whitespace as it knows it, also beyond ASCII; only ASCII characters can form the
    // number that follows.
    const auto* p = text.getCharPointer().findEndOfWhitespace().getAddress();

    const auto negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // A word other than these two reads as no number at all.
    if (*p == 'n' || *p == 'N')
        return startsWithIgnoringCase (p, "nan") ? std::numeric_limits<double>::quiet_NaN() : 0.0;

    if (*p == 'i' || *p == 'I')
        return startsWithIgnoringCase (p, "inf") ? (negative ? -infinity : infinity) : 0.0;

    DecimalDigits digits;
    auto anyDigit = false;
    auto afterPoint = false;

    for (;; ++p)
    {
        if (isAsciiDigit (*p))
        {
            anyDigit = true;
            digits.add (*p, afterPoint);
        }
        else if (*p == '.' && ! afterPoint)
        {
            afterPoint = true;
        }
        else
        {
            break;
        }
    }

    if (! anyDigit)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        const auto* q = p + 1;
        const auto negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;

        long long exponent = 0;

        for (; isAsciiDigit (*q); ++q)
            exponent = std::min (exponent * 10 + (*q - '0'), exponentCap);

        digits.exponent += negativeExponent ? -exponent : exponent;
    }

    if (digits.significand.empty())
        return negative ? -0.0 : 0.0;

    // The digits dropped, written as one last 1: it tips a tie the way the whole text does.
    if (digits.truncated)
    {
        digits.significand += '1';
        --digits.exponent;
    }

    // The number lies in [10^(magnitude - 1), 10^magnitude).
    const auto magnitude = digits.exponent + static_cast<long long> (digits.significand.size());

    if (magnitude > largestMagnitude)
        return negative ? -infinity : infinity;

    if (magnitude < smallestMagnitude)
        return negative ? -0.0 : 0.0;

    const auto number = digits.significand + "e" + std::to_string (digits.exponent);
    auto value = 0.0;
    const auto result = std::from_chars (number.data(), number.data() + number.size(), value);

    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? infinity : 0.0;

    return negative ? -value : value;
}
