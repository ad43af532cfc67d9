#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

/** Saved-state blocks built by hand, for the tests and the benchmarks: the wrapping a host stores,
    and documents of every shape at and beyond the limits a block may use. */
namespace StateBlocks
{
/** A block as the host would store it: "VC2!", the text's length, the text, a zero byte. */
inline juce::MemoryBlock fromText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock fromText (const juce::String& text) { return fromText (text.toStdString()); }

/** The text of a block made as fromText makes one. */
inline juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

/** "sizes 460 and 460, first different byte 85", for blocks too long to print. */
inline std::string difference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    size_t i = 0;
    while (i < a.getSize() && i < b.getSize() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string (a.getSize()) + " and " + std::to_string (b.getSize()) + ", first different byte "
           + std::to_string (i);
}

/** A distinct XML name for every index, of exactly `length` bytes (at least 8): a letter, the
    index in hex, padded with '_'. Each prefix gives names of its own, so that a benchmark can
    make names that are new to JUCE's string pool. */
inline std::string name (char prefix, int index, int length = 8)
{
    auto text = std::string (1, prefix) + juce::String::toHexString (index).paddedLeft ('0', 7).toStdString();
    text.resize (static_cast<size_t> (std::max (length, 8)), '_');
    return text;
}

inline std::string repeat (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * static_cast<size_t> (std::max (times, 0)));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

/** ` name0="1" name1="1" ...`: `count` distinct attributes. */
inline std::string attributes (char prefix, int firstIndex, int count, int nameLength = 8)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + name (prefix, firstIndex + i, nameLength) + "=\"1\"";
    return text;
}

/** The parameter child every test block carries, so that a block that is applied shows it. */
inline const std::string mixAt25 = "<PARAM id=\"mix\" value=\"25\"/>";

/** All ten parameters at values no new instance has; every block built around it stands for a
    complete save. */
inline std::string tenParameters()
{
    return "<PARAM id=\"angle\" value=\"300.0\"/><PARAM id=\"input\" value=\"-6.0\"/><PARAM id=\"mix\" value=\"25.0\"/>"
           "<PARAM id=\"output\" value=\"3.5\"/><PARAM id=\"pitch\" value=\"10.0\"/><PARAM id=\"speedBpm\" value=\"13.0\"/>"
           "<PARAM id=\"speedFree\" value=\"250.0\"/><PARAM id=\"speedSync\" value=\"0.0\"/><PARAM id=\"verb\" value=\"75.0\"/>"
           "<PARAM id=\"vol\" value=\"20.0\"/>";
}

/** A complete save by hand: the ten parameters with some of their values written shorter than the
    store writes them, "0.006" for mix ("0.009999999776482582" once snapped to 0.01), "12.341" for
    vol ("12.34000015258789") and "-6" for input ("-6.0"). */
inline std::string tenParametersWrittenShort()
{
    return "<PARAM id=\"angle\" value=\"300.0\"/><PARAM id=\"input\" value=\"-6\"/><PARAM id=\"mix\" value=\".006\"/>"
           "<PARAM id=\"output\" value=\"3.5\"/><PARAM id=\"pitch\" value=\"10.0\"/><PARAM id=\"speedBpm\" value=\"13.0\"/>"
           "<PARAM id=\"speedFree\" value=\"250.0\"/><PARAM id=\"speedSync\" value=\"0.0\"/><PARAM id=\"verb\" value=\"75.0\"/>"
           "<PARAM id=\"vol\" value=\"12.341\"/>";
}

/** Where the value text of one parameter in `parameters` begins (first) and ends (second). */
inline std::pair<size_t, size_t> valueText (const std::string& parameters, const std::string& id)
{
    const auto key = "id=\"" + id + "\" value=\"";
    const auto start = parameters.find (key) + key.size();
    return { start, parameters.find ('"', start) };
}

/** `parameters` with the value text of one parameter replaced. */
inline std::string withValue (std::string parameters, const std::string& id, const std::string& value)
{
    const auto [start, end] = valueText (parameters, id);
    parameters.replace (start, end - start, value);
    return parameters;
}

/** `parameters` with `extra` (attributes, each with its leading space) after the value of one
    parameter. */
inline std::string withAttributes (std::string parameters, const std::string& id, const std::string& extra)
{
    parameters.insert (valueText (parameters, id).second + 1, extra);
    return parameters;
}

/** A value of a parameter whose text, as the store writes it, is the longest it writes for any
    value of that parameter, and that text. */
struct LongestText
{
    float value;
    std::string text;
};

/** Every parameter's value with the longest text, by id. The finest steps give the longest texts:
    a hundredth just below 0.01, or just below -0.09 where the grid from -12 meets it. */
inline const std::map<std::string, LongestText>& longestTexts()
{
    static const std::map<std::string, LongestText> texts {
        { "angle", { 100.0f, "100.0" } },
        { "speedBpm", { 10.0f, "10.0" } },
        { "speedFree", { 10000.0f, "10000.0" } },
        { "speedSync", { 0.0f, "0.0" } },
        { "vol", { 0.01f, "0.009999999776482582" } },
        { "pitch", { 0.01f, "0.009999999776482582" } },
        { "verb", { 0.01f, "0.009999999776482582" } },
        { "input", { -0.09f, "-0.09000015258789062" } },
        { "mix", { 0.01f, "0.009999999776482582" } },
        { "output", { -0.09f, "-0.09000015258789062" } },
    };
    return texts;
}

/** `text` with the first value of each parameter it names at the longest text of that parameter. */
inline std::string atLongestTexts (std::string text)
{
    for (const auto& [id, longest] : longestTexts())
        if (text.find ("id=\"" + id + "\" value=\"") != std::string::npos)
            text = withValue (text, id, longest.text);
    return text;
}

/** How many bytes `text`, whose value texts are no longer than the longest ones, grows by once
    every value is at its longest text: how much a save of it can grow as the user changes values. */
inline size_t growthToLongestTexts (const std::string& text) { return atLongestTexts (text).size() - text.size(); }

inline std::string document (const std::string& rootAttributes, const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS" + rootAttributes + ">" + children + "</PARAMETERS>";
}

/** A document of exactly `textBytes` bytes: `children` under a root padded with a long attribute. */
inline std::string documentOfSize (size_t textBytes, const std::string& children)
{
    const auto shell = document (" note=\"\"", children);
    return document (" note=\"" + std::string (textBytes - shell.size(), 'x') + "\"", children);
}

/** The most text a block may carry: the limit less the block's header and its closing zero. */
inline size_t mostTextBytes (int maxBlockBytes) { return static_cast<size_t> (maxBlockBytes) - 9; }

/** The most a block can hold inside every limit at once: after the ten parameters, a chain of
    `depth` nested elements (the root counts as one), then empty elements of `attributesEach`
    distinct attributes, the first `longNames` of them with names of `longNameBytes`, up to
    `elements` elements or until the text would pass `maxTextBytes`. Every name is distinct, begins
    with `prefix` and counts on from `firstName`. */
inline std::string denseDocument (char prefix, int elements, int depth, int attributesEach, int longNames, int longNameBytes,
                                  size_t maxTextBytes, int firstName = 0, const std::string& parameters = tenParameters())
{
    const auto opening = document ("", "");
    const auto closing = std::string ("</PARAMETERS>");
    std::string body = parameters;
    int used = 11;
    int nextName = firstName;

    std::string chainOpen, chainClose;
    for (int level = 2; level <= depth && used < elements; ++level, ++used)
    {
        chainOpen += "<" + name (prefix, nextName++) + ">";
        chainClose = "</" + name (prefix, nextName - 1) + ">" + chainClose;
    }

    const auto fixedBytes = opening.size() + body.size() + chainOpen.size() + chainClose.size();
    std::string rest;

    for (; used < elements; ++used)
    {
        std::string element = "<" + name (prefix, nextName++);
        for (int a = 0; a < attributesEach; ++a)
        {
            const auto length = longNames > 0 ? longNameBytes : 8;
            const auto attribute = " " + name (prefix, nextName, length) + "=\"1\"";
            if (fixedBytes + rest.size() + element.size() + attribute.size() + 2 > maxTextBytes)
                break;
            element += attribute;
            ++nextName;
            if (longNames > 0)
                --longNames;
        }
        element += "/>";
        if (fixedBytes + rest.size() + element.size() > maxTextBytes)
            break;
        rest += element;
    }

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>" + body + chainOpen + chainClose + rest + closing;
}

/** A block that a host may hand over, what it must set, and nothing it must be refused for. */
struct RoundTripCase
{
    std::string what;
    std::string text;
    std::map<std::string, float> expected; // plain values, by parameter id
};

/** Blocks whose value texts the store writes otherwise than they stand, up to every limit a block
    may use, and numbers that JUCE's own reader misreads. Each must load, in any instance, to the
    same ten values, and save, byte for byte, the same block. `maxBlockBytes`, `maxElements`,
    `maxAttributesPerElement`, `maxNameBytes` and `maxNestingDepth` are the limits of a block. */
inline std::vector<RoundTripCase> roundTripCases (int maxBlockBytes, int maxElements, int maxAttributesPerElement, int maxNameBytes,
                                                  int maxNestingDepth)
{
    const auto ten = tenParameters();
    const auto inTen = [&ten] (const std::string& id, const std::string& value) { return document ("", withValue (ten, id, value)); };

    // The most text a block may carry, as it must leave room for every value's longest text, with
    // three values written shorter than the store writes them at the load.
    const auto mostShortText = mostTextBytes (maxBlockBytes) - growthToLongestTexts (tenParametersWrittenShort());

    return {
        // A value written as the store writes it only after the load; the block is in the limits
        // either way.
        { "a block of 65,216 bytes, mix written \".006\"",
          documentOfSize (65216 - 9, withValue (ten, "mix", ".006")),
          { { "mix", 0.01f } } },

        // Values that round or end at the range to what an instance may hold already.
        { "mix 150", inTen ("mix", "150"), { { "mix", 100.0f } } },
        { "mix 25.004", inTen ("mix", "25.004"), { { "mix", 25.0f } } },
        { "vol 50.001", inTen ("vol", "50.001"), { { "vol", 50.0f } } },
        { "speed sync 0.7", inTen ("speedSync", "0.7"), { { "speedSync", 1.0f } } },
        { "speed BPM 13.2", inTen ("speedBpm", "13.2"), { { "speedBpm", 13.0f } } },
        { "angle 999", inTen ("angle", "999"), { { "angle", 360.0f } } },
        { "speed free 1000.4", inTen ("speedFree", "1000.4"), { { "speedFree", 1000.0f } } },

        // Numbers as they say, not as JUCE's reader takes them.
        { "mix 0e310", inTen ("mix", "0e310"), { { "mix", 0.0f } } },
        { "angle 0.0e400", inTen ("angle", "0.0e400"), { { "angle", 0.0f } } },
        { "input 0e99999999999", inTen ("input", "0e99999999999"), { { "input", 0.0f } } },
        { "input -0e400", inTen ("input", "-0e400"), { { "input", 0.0f } } },
        { "mix 0.00000000000000000025e20", inTen ("mix", "0.00000000000000000025e20"), { { "mix", 25.0f } } },
        { "mix 0. with 40,000 zeros then 25e40002", inTen ("mix", "0." + std::string (40000, '0') + "25e40002"), { { "mix", 25.0f } } },

        // Every limit, reached by a block whose values the store writes longer.
        { "the most text, with room for every value's longest text", documentOfSize (mostShortText, tenParametersWrittenShort()),
          { { "mix", 0.01f }, { "vol", 12.34f }, { "input", -6.0f } } },
        { "the most elements", document ("", tenParametersWrittenShort() + repeat ("<x/>", maxElements - 11)), { { "mix", 0.01f } } },
        { "the most attributes on a parameter child",
          document ("", withAttributes (tenParametersWrittenShort(), "mix", attributes ('a', 0, maxAttributesPerElement - 2))),
          { { "mix", 0.01f } } },
        { "the longest names",
          document (attributes ('a', 0, 1, maxNameBytes), tenParametersWrittenShort() + "<" + name ('e', 0, maxNameBytes) + "/>"),
          { { "vol", 12.34f } } },
        { "the deepest nesting", document ("", tenParametersWrittenShort() + repeat ("<a>", maxNestingDepth - 1) + repeat ("</a>", maxNestingDepth - 1)),
          { { "mix", 0.01f } } },
        { "every limit at once",
          denseDocument ('d', maxElements, maxNestingDepth, maxAttributesPerElement, 8, maxNameBytes, mostShortText, 0,
                         tenParametersWrittenShort()),
          { { "vol", 12.34f } } },
    };
}

/** Blocks whose saves reach the limit on size once the user has changed every value to the one
    with the longest text, or fall a few bytes short of it: with values written as the store writes
    them, already at their longest texts, and written shorter than the store writes them at the
    load. Each must be accepted, and after any change of any value save a block that loads to the
    same values and bytes. */
inline std::vector<RoundTripCase> blocksWithTheMostRoomToGrow (int maxBlockBytes)
{
    const auto atMost = [maxBlockBytes] (int spare, const std::string& parameters)
    {
        return documentOfSize (mostTextBytes (maxBlockBytes) - static_cast<size_t> (spare) - growthToLongestTexts (parameters), parameters);
    };

    const std::map<std::string, float> asWritten { { "mix", 25.0f }, { "input", -6.0f } };
    const std::map<std::string, float> atLongest { { "mix", 0.01f }, { "input", -0.09000015258789062f } };
    const std::map<std::string, float> writtenShort { { "mix", 0.01f }, { "vol", 12.34f } };

    return {
        { "values as the store writes them, room for their longest texts to the byte", atMost (0, tenParameters()), asWritten },
        { "values as the store writes them, room for their longest texts and 3 bytes", atMost (3, tenParameters()), asWritten },
        { "values at their longest texts, the save at the limit", atMost (0, atLongestTexts (tenParameters())), atLongest },
        { "values at their longest texts, the save 3 bytes short of the limit", atMost (3, atLongestTexts (tenParameters())), atLongest },
        { "values written short, room for their longest texts to the byte", atMost (0, tenParametersWrittenShort()), writtenShort },
    };
}
/** Blocks whose saves, with the values they load, fill the limit on size or come a few bytes
    short of it, leaving no room for the longer texts the store writes as the user changes values.
    Whatever a load does with them, a save after any change must load again: each must be refused
    whole, or, once applied, survive every change. */
inline std::vector<std::string> blocksThatFillTheLimit (int maxBlockBytes)
{
    const auto mostText = mostTextBytes (maxBlockBytes);
    return { documentOfSize (mostText, tenParameters()), documentOfSize (mostText - 3, tenParameters()),
             documentOfSize (mostText - 50, tenParameters()) };
}
} // namespace StateBlocks
