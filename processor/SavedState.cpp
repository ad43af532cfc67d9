#include "SavedState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <expat.h>

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", as AudioProcessor::copyXmlToBinary writes it

const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier parameterType { "PARAM" }; // the type the store gives the children it makes

/** What a save written from an accepted block may add before it is read again: the store rewrites
    the value text of each parameter it connects whenever the parameter holds another value than the
    text says ("999" becomes "360.0", "12.341" becomes "12.34000015258789"). No value text JUCE writes
    for these ranges is longer than 24 bytes. */
constexpr int savedValueGrowthBytes = 32;

struct DocumentCheck
{
    XML_Parser parser = nullptr;
    int depth = 0;
    int elements = 0;
    bool refused = false;

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }
};

bool isTooLong (const XML_Char* name)
{
    return std::strlen (name) > static_cast<size_t> (SavedState::maxNameBytes);
}

void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& check = *static_cast<DocumentCheck*> (userData);

    if (++check.depth > SavedState::maxNestingDepth || ++check.elements > SavedState::maxElements || isTooLong (name))
    {
        check.refuse();
        return;
    }

    // Name and value alternate, and the list ends with a null name.
    int count = 0;
    for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        if (++count > SavedState::maxAttributesPerElement || isTooLong (*attribute)
            || std::strncmp (*attribute, "base64:", 7) == 0)
        {
            check.refuse();
            return;
        }
    }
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

/** True when some "&#" reference has more digits than U+10FFFF needs (7 decimal, 6 hex). Leading
    zeros count: JUCE's reader stops after 12 decimal or 8 hex digits and reads on from there, so it
    takes "&#x000000020;" for another character than the space expat reads. Expat checks everything
    else about the references; outside them (in a comment, say) such text is refused too, which no
    save contains either. */
bool hasOverlongCharacterReference (const char* text, size_t length)
{
    const auto* end = text + length;

    for (const auto* p = text; (p = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (end - p)))) != nullptr; ++p)
    {
        if (end - p < 2 || p[1] != '#')
            continue;

        auto digits = p + 2;
        const auto hex = digits < end && (*digits == 'x' || *digits == 'X');
        if (hex)
            ++digits;

        auto count = 0;
        for (auto q = digits; q < end && (hex ? std::isxdigit (static_cast<unsigned char> (*q)) : std::isdigit (static_cast<unsigned char> (*q))); ++q)
            ++count;

        if (count > (hex ? 6 : 7))
            return true;
    }

    return false;
}

/** The text JUCE will parse: the declared length cut to the bytes present, ending at a zero byte;
    nullptr when the block is not in the binary-XML form. */
const char* findText (const void* data, int sizeInBytes, size_t& length)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return nullptr;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (declaredLength <= 0)
        return nullptr;

    const auto* text = bytes + 8;
    length = static_cast<size_t> (std::min (sizeInBytes - 8, declaredLength));

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = static_cast<size_t> (zero - text);

    return text;
}

bool isAcceptableBlockOfAtMost (const void* data, int sizeInBytes, int maxBytes)
{
    if (sizeInBytes > maxBytes)
        return false;

    size_t length = 0;
    const auto* text = findText (data, sizeInBytes, length);

    if (text == nullptr || hasOverlongCharacterReference (text, length))
        return false;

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

/** Exactly the same tree: types, property names and texts in order, children in order. Binary
    properties never count as the same, as a save has none. */
bool isSameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        const auto& valueA = a.getProperty (name);
        const auto& valueB = b.getProperty (name);

        if (name != b.getPropertyName (i) || valueA.isBinaryData() || valueB.isBinaryData()
            || valueA.toString() != valueB.toString())
            return false;
    }

    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! isSameTree (a.getChild (i), b.getChild (i)))
            return false;

    return true;
}

void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

/** The tree a block gives as JUCE reads it, or an invalid tree. */
juce::ValueTree readTree (const void* data, int sizeInBytes, int maxBytes, const juce::Identifier& rootType)
{
    if (! isAcceptableBlockOfAtMost (data, sizeInBytes, maxBytes))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // Hosts and older saves may differ in the root tag's letter case; XmlElement::hasTagName would
    // accept that too, but asserts on it in debug builds.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    removeTextElements (*xml);
    return juce::ValueTree::fromXml (*xml);
}

/** Every parameter child gets the value it stands for, so that what the store saves later differs
    from this tree in value texts alone: a child without one stands for the default, and a
    parameter without a child keeps its current value (the store would otherwise give it a bare
    child and reset it to its default). Those are appended after the loaded children in the order
    in which the store itself appends them. */
void giveEveryParameterItsValue (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
{
    std::vector<juce::String> missing;

    for (auto* parameter : store.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        auto found = false;

        for (auto child : state)
        {
            if (child.getProperty (idProperty).toString() != id)
                continue;

            found = true;

            if (! child.hasProperty (valueProperty))
                child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        }

        if (! found)
            missing.push_back (id);
    }

    std::sort (missing.begin(), missing.end());

    for (const auto& id : missing)
        state.appendChild (juce::ValueTree (parameterType, { { idProperty, id }, { valueProperty, store.getRawParameterValue (id)->load() } }),
                           nullptr);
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
bool isAcceptableBlock (const void* data, int sizeInBytes)
{
    return isAcceptableBlockOfAtMost (data, sizeInBytes, maxBlockBytes);
}

void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree readParameterTree (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& store)
{
    const auto rootType = store.state.getType();
    auto tree = readTree (data, sizeInBytes, maxBlockBytes, rootType);

    if (! tree.isValid())
        return {};

    makeParameterValuesSafe (tree, store);
    giveEveryParameterItsValue (tree, store);

    // JUCE's reader and writer do not always agree with each other or with expat on a text that
    // expat accepts. The tree is applied only when its save, with room for the value texts the
    // store may rewrite, passes the same checks and reads back as exactly this tree: a session
    // saved after this load then loads exactly as this one did.
    if (! savesAsItself (tree, savedValueGrowthBytes * store.processor.getParameters().size()))
        return {};

    return tree;
}

bool savesAsItself (const juce::ValueTree& tree, int reservedBytes)
{
    juce::MemoryBlock save;
    writeBlock (tree, save);

    const auto reread = readTree (save.getData(), static_cast<int> (save.getSize()), maxBlockBytes - reservedBytes, tree.getType());
    return reread.isValid() && isSameTree (tree, reread);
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
