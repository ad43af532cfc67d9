#pragma once

#include <cstring>
#include <string>
#include <utility>

#include <juce_core/juce_core.h>

/** The processor's block inside the states hosts keep, for host tests that load a crafted block
    where a real one was, so that a host restores it exactly as it restores one of its own saves.
    An LV2 host keeps lilv's Turtle, where the plug-in's "...StateString" property holds the block
    in JUCE's base64 form. */
namespace HostStates
{
/** The length of the processor's block at the start of `bytes` ("VC2!", n, n bytes of text, a zero
    byte), or 0 when there is none. */
inline size_t processorBlockLength (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 9 || std::memcmp (bytes.getData(), "VC2!", 4) != 0)
        return 0;
    const auto length = 9 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4));
    return length <= bytes.getSize() ? length : 0;
}

/** Where the text of the plug-in's state literal starts and ends in a Turtle save, or npos. */
inline std::pair<size_t, size_t> lv2StateLiteral (const std::string& turtle)
{
    const auto property = turtle.find ("StateString> \"");
    if (property == std::string::npos)
        return { std::string::npos, std::string::npos };
    const auto start = turtle.find ('"', property) + 1;
    return { start, turtle.find ('"', start) };
}

inline juce::MemoryBlock lv2WithProcessorBlock (const juce::MemoryBlock& hostSave, const juce::MemoryBlock& block)
{
    auto turtle = hostSave.toString().toStdString();
    const auto [start, end] = lv2StateLiteral (turtle);
    if (end == std::string::npos)
        return {};
    turtle.replace (start, end - start, block.toBase64Encoding().toStdString());
    return { turtle.data(), turtle.size() };
}

inline juce::MemoryBlock lv2ProcessorBlock (const juce::MemoryBlock& hostSave)
{
    const auto turtle = hostSave.toString().toStdString();
    const auto [start, end] = lv2StateLiteral (turtle);
    juce::MemoryBlock decoded;
    if (end == std::string::npos || ! decoded.fromBase64Encoding (turtle.substr (start, end - start)))
        return {};
    return { decoded.getData(), processorBlockLength (decoded) };
}
} // namespace HostStates
