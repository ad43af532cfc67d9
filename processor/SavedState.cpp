#include "SavedState.h"

#include <cstring>
#include <limits>
#include <string>

#include <expat.h>

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", as AudioProcessor::copyXmlToBinary writes it

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

struct DocumentCheck
{
    XML_Parser parser = nullptr;
    int depth = 0;
    bool refused = false;

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }
};

void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char**)
{
    auto& check = *static_cast<DocumentCheck*> (userData);

    if (++check.depth > SavedState::maxNestingDepth)
        check.refuse();
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --static_cast<DocumentCheck*> (userData)->depth;
}

void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<DocumentCheck*> (userData)->refuse();
}

void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    static_cast<DocumentCheck*> (userData)->refuse();
}

/** JUCE reads a number's exponent into an int, digit by digit, and overflows on a long one. An
    exponent of 10^8 already means an overflow to infinity or an underflow to zero for any number a
    block can hold, so every longer one is shortened to that: JUCE then reads the same number
    without overflowing. Digits after an 'e' are never part of a number's mantissa, so shortening
    them everywhere in the text changes nothing else that JUCE reads. */
juce::String withExponentsLimited (const juce::String& text)
{
    constexpr long long limit = 100000000;
    auto bytes = text.toStdString();
    auto changed = false;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        auto start = i + 1;
        if (start < bytes.size() && (bytes[start] == '+' || bytes[start] == '-'))
            ++start;

        auto end = start;
        long long value = 0;

        for (; end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9'; ++end)
            value = std::min (value * 10 + (bytes[end] - '0'), limit + 1);

        if (value > limit)
        {
            const auto replacement = std::to_string (limit);
            bytes.replace (start, end - start, replacement);
            end = start + replacement.size();
            changed = true;
        }

        i = end - 1; // end is past the 'e', so the scan always moves on
    }

    return changed ? juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())) : text;
}
} // namespace

namespace SavedState
{
bool holdsWellFormedXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return false;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declaredLength <= 0)
        return false;

    // The text JUCE will parse: the declared length cut to the bytes present, ending at a zero byte.
    const auto* text = bytes + 8;
    auto length = static_cast<size_t> (std::min (sizeInBytes - 8, declaredLength));

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = static_cast<size_t> (zero - text);

    // The encoding is fixed to UTF-8 whatever the document declares, because that is how JUCE
    // reads it.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser { XML_ParserCreate ("UTF-8"),
                                                                                           &XML_ParserFree };
    if (parser == nullptr)
        return false;

    DocumentCheck check;
    check.parser = parser.get();
    XML_SetUserData (parser.get(), &check);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);

    const auto status = XML_Parse (parser.get(), text, static_cast<int> (length), XML_TRUE);
    return status == XML_STATUS_OK && ! check.refused;
}

void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

void makeParameterValuesSafe (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
{
    // The store connects every child whose "id" names a parameter, whatever its tag, and the last
    // such child wins; so every one of them is made safe, not just the first.
    for (auto child : state)
    {
        auto* parameter = store.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto text = child.getProperty (valueProperty).toString();
        const auto safeText = withExponentsLimited (text);
        const auto value = safeText.getDoubleValue();

        if (std::isnan (value))
        {
            child.removeProperty (valueProperty, nullptr);
        }
        else if (std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
        {
            const auto& range = parameter->getNormalisableRange();
            child.setProperty (valueProperty, value > 0.0 ? range.end : range.start, nullptr);
        }
        else if (safeText != text)
        {
            child.setProperty (valueProperty, safeText, nullptr);
        }
    }
}
} // namespace SavedState
