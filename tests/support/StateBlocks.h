#pragma once

#include <string>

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

inline std::string document (const std::string& rootAttributes, const std::string& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS" + rootAttributes + ">" + children + "</PARAMETERS>";
}

/** The most a block can hold inside every limit at once: after the ten parameters, a chain of
    `depth` nested elements (the root counts as one), then empty elements of `attributesEach`
    distinct attributes, the first `longNames` of them with names of `longNameBytes`, up to
    `elements` elements or until the text would pass `maxTextBytes`. Every name is distinct, begins
    with `prefix` and counts on from `firstName`. */
inline std::string denseDocument (char prefix, int elements, int depth, int attributesEach, int longNames, int longNameBytes,
                                  size_t maxTextBytes, int firstName = 0)
{
    const auto opening = document ("", "");
    const auto closing = std::string ("</PARAMETERS>");
    std::string body = tenParameters();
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
} // namespace StateBlocks
