#pragma once

#include <juce_core/juce_core.h>

/** Reads the number in a saved value text exactly. Which characters make the number is decided as
    JUCE's String::getDoubleValue decides it, so that a text reads as the same number it always
    did: leading whitespace skipped, an optional sign, "nan" or "inf" in any letter case, otherwise
    digits with one optional point and an exponent that counts only when it has digits; 0 where
    there is no number ("true", ""), and "25abc" is 25. Their value, though, is the double nearest
    to what the digits say, however many digits or however large an exponent they have: JUCE's
    own reader drops digits after the 18th and takes 0e400 for infinity. */
namespace NumberReader
{
/** Significant digits kept; any digit after them that is not 0 counts as one more 1. No decimal
    needs more than 768 significant digits to decide which double it rounds to, so what is kept
    rounds as the whole text would. */
inline constexpr int keptDigits = 800;

/** An exponent is counted up to this and no further: past it, every number a text can hold
    overflows or underflows whatever digits come with it, and counting on would overflow. */
inline constexpr long long exponentCap = 1000000000000LL;

/** The magnitude of a number is the m with 10^(m - 1) <= number < 10^m. Past largestMagnitude a
    number is infinite (doubles end near 1.8e308), below smallestMagnitude it is zero (they start
    near 4.9e-324); in between, the library rounds it, also where it overflows or underflows. */
inline constexpr int largestMagnitude = 310;
inline constexpr int smallestMagnitude = -330;

/** The number the text stands for, as described above. */
[[nodiscard]] double read (const juce::String& text);
} // namespace NumberReader
