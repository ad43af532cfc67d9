#include "SavedState.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <expat.h>

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!", as AudioProcessor::copyXmlToBinary writes it

using SavedState::idProperty;
using SavedState::valueProperty;
const juce::Identifier parameterType { "PARAM" }; // the type the store gives the children it makes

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
    else about the references (it refuses "&#X" outright); outside them (in a comment, say) such
    text is refused too, which no save contains either. */
bool hasOverlongCharacterReference (const char* text, size_t length)
{
    const auto* end = text + length;

    for (const auto* p = text; (p = static_cast<const char*> (std::memchr (p, '&', static_cast<size_t> (end - p)))) != nullptr; ++p)
    {
        if (end - p < 2 || p[1] != '#')
            continue;

        auto digits = p + 2;
        const auto hex = digits < end && *digits == 'x';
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

void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

/** The tree a block gives as JUCE reads it, or an invalid tree. */
juce::ValueTree readTree (const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    if (! SavedState::isAcceptableBlock (data, sizeInBytes))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // Hosts and older saves may differ in the root tag's letter case; XmlElement::hasTagName would
    // accept that too, but asserts on it in debug builds.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootType.toString()))
        return {};

    removeTextElements (*xml);
    return juce::ValueTree::fromXml (*xml);
}

/** Every child that names a parameter gets, as its value text, the text the store writes for the
    value the parameter takes from it; a child without one stands for the default. The store
    connects every such child, whatever its tag, in order (the last one wins), so each of them is
    written, not only the first. A parameter without a child keeps its current value (the store
    would otherwise give it a bare child and reset it to its default): those are appended after the
    loaded children, in the order in which the store itself appends them. */
void writeValuesAsTheStoreWould (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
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
            const auto number = child.hasProperty (valueProperty) ? SavedState::readNumber (child.getProperty (valueProperty).toString())
                                                                  : std::numeric_limits<double>::quiet_NaN();
            child.setProperty (valueProperty, SavedState::textOfValue (SavedState::valueTakenFrom (*ranged, number)), nullptr);
        }

        if (! found)
            missing.push_back (id);
    }

    std::sort (missing.begin(), missing.end());

    for (const auto& id : missing)
        state.appendChild (juce::ValueTree (parameterType, { { idProperty, id },
                                                             { valueProperty, SavedState::textOfValue (store.getRawParameterValue (id)->load()) } }),
                           nullptr);
}

/** The digits of a number's text, as significand × 10^exponent: the significand's digits without
    leading zeros, at most `maxDigits` of them, then a 1 when any digit beyond them was not 0. That
    is exact enough to round correctly: no decimal that decides the rounding of a double has more
    than 767 significant digits. */
struct DecimalDigits
{
    static constexpr size_t maxDigits = 800;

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

        if (significand.size() < maxDigits)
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

namespace SavedState
{
bool isAcceptableBlock (const void* data, int sizeInBytes)
{
    if (sizeInBytes > maxBlockBytes)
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

void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

juce::ValueTree readParameterTree (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& store)
{
    const auto rootType = store.state.getType();
    auto tree = readTree (data, sizeInBytes, rootType);

    if (! tree.isValid())
        return {};

    writeValuesAsTheStoreWould (tree, store);

    // JUCE's reader and writer do not always agree with each other or with expat on a text that
    // expat accepts. The tree is applied only when its save passes the same checks and reads back
    // as exactly this tree: a session saved after this load then loads exactly as this one did.
    // As the store rewrites no value text after the load, the limits hold for that save as well.
    if (! savesAsItself (tree))
        return {};

    return tree;
}

bool savesAsItself (const juce::ValueTree& tree)
{
    juce::MemoryBlock save;
    writeBlock (tree, save);

    const auto reread = readTree (save.getData(), static_cast<int> (save.getSize()), tree.getType());
    return reread.isValid() && isSameTree (tree, reread);
}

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

double readNumber (const juce::String& text)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // JUCE skips whitespace as it knows it, also beyond ASCII; everything after is ASCII.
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

        // Any exponent past this one overflows or underflows whatever digits a text can hold.
        constexpr long long exponentLimit = 1000000000000LL;
        long long exponent = 0;

        for (; isAsciiDigit (*q); ++q)
            exponent = std::min (exponent * 10 + (*q - '0'), exponentLimit);

        digits.exponent += negativeExponent ? -exponent : exponent;
    }

    if (digits.significand.empty())
        return negative ? -0.0 : 0.0;

    if (digits.truncated)
    {
        digits.significand += '1';
        --digits.exponent;
    }

    // The number lies in [10^(magnitude - 1), 10^magnitude); doubles end near 1.8e308 and 4.9e-324.
    const auto magnitude = digits.exponent + static_cast<long long> (digits.significand.size());

    if (magnitude > 310)
        return negative ? -infinity : infinity;

    if (magnitude < -330)
        return negative ? -0.0 : 0.0;

    const auto number = digits.significand + "e" + std::to_string (digits.exponent);
    auto value = 0.0;
    const auto result = std::from_chars (number.data(), number.data() + number.size(), value);

    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? infinity : 0.0;

    return negative ? -value : value;
}

float valueTakenFrom (const juce::RangedAudioParameter& parameter, double number)
{
    // The store's default for a child without a value, before the parameter snaps it.
    if (std::isnan (number))
        number = static_cast<double> (parameter.convertFrom0to1 (parameter.getDefaultValue()));

    const auto& range = parameter.getNormalisableRange();
    const auto plain = static_cast<float> (juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), number));

    // The store hands the parameter its normalised value; the parameter keeps that as a snapped
    // plain value, and the store reads it back through the normalised one.
    const auto normalised = parameter.convertTo0to1 (parameter.convertFrom0to1 (parameter.convertTo0to1 (plain)));
    return parameter.convertFrom0to1 (normalised);
}

juce::String textOfValue (float value)
{
    return juce::var (static_cast<double> (value)).toString();
}
} // namespace SavedState
