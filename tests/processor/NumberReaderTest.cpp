#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>

#include "processor/NumberReader.h"

namespace
{
/** 1 + 2^-53, exactly halfway between 1 and the next double: 55 significant digits. */
const std::string halfwayAboveOne = "1.00000000000000011102230246251565404236316680908203125";
constexpr int halfwayDigits = 55;

/** The halfway number, then zeros, then a 1 as significant digit number `position`. */
std::string halfwayThenAOneAt (int position)
{
    return halfwayAboveOne + std::string (static_cast<size_t> (position - halfwayDigits - 1), '0') + "1";
}
} // namespace

TEST (NumberReader, TakesTheCharactersJucesReaderTakes)
{
    // Short texts of the characters that matter, where JUCE's reader is exact (few digits, an
    // exponent of at most two digits): both must read the same number from the same characters.
    const char alphabet[] = " \t+-..0123456789eEnNaAiIfFx";
    const std::regex longExponent ("[eE][+-]?[0-9]{3}");
    juce::Random random (19);

    for (int i = 0; i < 50000; ++i)
    {
        std::string text;
        const auto length = random.nextInt (9);
        for (int j = 0; j < length; ++j)
            text += alphabet[random.nextInt (static_cast<int> (sizeof (alphabet) - 1))];

        if (std::regex_search (text, longExponent))
            continue;

        const auto juceReads = juce::String (text).getDoubleValue();
        const auto readsExactly = NumberReader::read (text);

        if (std::isnan (juceReads))
            EXPECT_TRUE (std::isnan (readsExactly)) << "\"" << text << "\"";
        else
            EXPECT_EQ (readsExactly, juceReads) << "\"" << text << "\"";
    }
}

TEST (NumberReader, RoundsAsEveryDigitSays)
{
    // A tie goes to the even neighbour; a last 1 anywhere after it tips it upwards, also as the
    // first digit past those kept and far beyond; 9s after a digit just below keep it below.
    const auto above = std::nextafter (1.0, 2.0);
    EXPECT_EQ (NumberReader::read (halfwayAboveOne), 1.0);

    for (const auto position : { halfwayDigits + 1, NumberReader::keptDigits, NumberReader::keptDigits + 1, NumberReader::keptDigits + 2, 2056 })
        EXPECT_EQ (NumberReader::read (halfwayThenAOneAt (position)), above) << "a 1 as significant digit " << position;

    EXPECT_EQ (NumberReader::read ("1.000000000000000111022302462515654042363166809082031249" + std::string (2000, '9')), 1.0);

    // Long numbers of every shape against the C library's reader, which rounds correctly.
    const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    juce::Random random (23);

    for (int i = 0; i < 2000; ++i)
    {
        const auto digits = [&random] (int count)
        {
            std::string text;
            for (int j = 0; j < count; ++j)
                text += static_cast<char> ('0' + random.nextInt (10));
            return text;
        };

        auto text = digits (random.nextInt (1200)) + "." + digits (random.nextInt (1200));
        if (text == ".")
            text = "0";
        if (random.nextBool())
            text += "e" + std::to_string (random.nextInt (1400) - 700);

        EXPECT_EQ (NumberReader::read (text), strtod_l (text.c_str(), nullptr, cLocale)) << text.substr (0, 80);
    }

    freelocale (cLocale);
}

TEST (NumberReader, LimitsHoldAtTheirEdges)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const auto largest = std::numeric_limits<double>::max();
    const auto smallest = std::numeric_limits<double>::denorm_min();

    struct Case
    {
        std::string text;
        double expected;
    };

    const Case cases[] = {
        // Exponents of 19 digits and more are counted no further than the cap: counted on, the
        // first would overflow, and 2^64 would wrap round to an exponent of 0.
        { "1e1234567890123456789", infinity },
        { "1e18446744073709551616", infinity },
        { "-1e" + std::string (40, '9'), -infinity },
        { "1e-18446744073709551616", 0.0 },
        { "0e18446744073709551616", 0.0 },
        // An exponent at the cap, and digits that move the number back into range: still beyond it.
        { "0." + std::string (1000, '0') + "1e1000000000000", infinity },

        // The largest doubles and the first numbers past them; the cut-off above them.
        { "1e308", 1e308 },
        { "1.7976931348623157e308", largest },
        { "1.7976931348623158e308", largest },
        { "1.797693134862315808e308", infinity },
        { "9.99e309", infinity },
        { "1e310", infinity },
        { "1e311", infinity },

        // The smallest doubles and the numbers that round to them or to 0; the cut-off below them.
        { "4.9e-324", smallest },
        { "4.9406564584124654e-324", smallest },
        { "2.4703282292062328e-324", smallest },
        { "2.4703282292062327e-324", 0.0 },
        { "1e-325", 0.0 },
        { "1e-330", 0.0 },
        { "1e-331", 0.0 },
        { "1e-332", 0.0 },
        { "9e-331", 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto read = NumberReader::read (c.text);
        EXPECT_EQ (read, c.expected) << c.text.substr (0, 60);
        EXPECT_EQ (std::signbit (read), std::signbit (c.expected)) << c.text.substr (0, 60);
    }
}
