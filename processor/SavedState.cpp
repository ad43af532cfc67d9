#include "SavedState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include <expat.h>

#include "NumberReader.h"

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

/** The parameters whose values the store keeps in its tree. */
template <typename Function>
void forEachParameter (juce::AudioProcessorValueTreeState& store, Function&& function)
{
    for (auto* parameter : store.processor.getParameters())
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            function (*ranged);
}

bool names (const juce::ValueTree& child, const juce::String& id) { return child.getProperty (idProperty).toString() == id; }

/** Every child that names a parameter gets, as its value text, the text the store writes for the
    value the parameter takes from it; a child without one stands for the default. The store
    connects every such child, whatever its tag, in order (the last one wins), so each of them is
    written, not only the last. A parameter without a child keeps its current value (the store
    would otherwise give it a bare child and reset it to its default): those are appended after the
    loaded children, in the order in which the store itself appends them. */
void writeValuesAsTheStoreWould (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
{
    std::vector<juce::String> missing;

    forEachParameter (store, [&] (const juce::RangedAudioParameter& parameter)
    {
        const auto& id = parameter.getParameterID();
        auto found = false;

        for (auto child : state)
        {
            if (! names (child, id))
                continue;

            found = true;
            const auto number = child.hasProperty (valueProperty) ? NumberReader::read (child.getProperty (valueProperty).toString())
                                                                  : std::numeric_limits<double>::quiet_NaN();
            child.setProperty (valueProperty, SavedState::textOfValue (SavedState::valueTakenFrom (parameter, number)), nullptr);
        }

        if (! found)
            missing.push_back (id);
    });

    std::sort (missing.begin(), missing.end());

    for (const auto& id : missing)
        state.appendChild (juce::ValueTree (parameterType, { { idProperty, id }, { valueProperty, SavedState::textOfCurrentValue (store, id) } }),
                           nullptr);
}

/** How many bytes a save of the tree, once it holds every parameter's value text, can grow by as
    the parameters change later: the store rewrites only the value of the child it connects to a
    parameter, the last one naming it, and writes no text longer than the longest it writes for
    any value of that parameter. */
int roomToGrow (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& store)
{
    auto room = 0;

    forEachParameter (store, [&] (const juce::RangedAudioParameter& parameter)
    {
        juce::ValueTree connected;

        for (const auto& child : state)
            if (names (child, parameter.getParameterID()))
                connected = child;

        const auto now = static_cast<int> (connected.getProperty (valueProperty).toString().getNumBytesAsUTF8());
        room += std::max (0, SavedState::longestValueText (parameter) - now);
    });

    return room;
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
    // The store rewrites no value text at the load, but may write a longer one for every later
    // change of a value: the limits must hold for the save whatever values it comes to carry.
    if (! savesAsItself (tree, roomToGrow (tree, store)))
        return {};

    return tree;
}

bool savesAsItself (const juce::ValueTree& tree, int roomToGrow)
{
    juce::MemoryBlock save;
    writeBlock (tree, save);

    if (save.getSize() + static_cast<size_t> (std::max (roomToGrow, 0)) > static_cast<size_t> (maxBlockBytes))
        return false;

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

juce::String textOfCurrentValue (juce::AudioProcessorValueTreeState& store, const juce::String& id)
{
    const auto* value = store.getRawParameterValue (id);
    jassert (value != nullptr); // asked only for the store's own parameters
    return value != nullptr ? textOfValue (value->load()) : juce::String();
}

int longestValueText (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();

    if (range.interval <= 0.0f)
        return longestTextOfAnyFloat;

    // Tens of thousands of texts for the finest ranges: each range is worked out once in a
    // process, as every instance has the same parameters. Loads on several threads wait for one
    // another's first count.
    using Key = std::tuple<juce::String, float, float, float, float, bool>;
    static std::mutex mutex;
    static std::map<Key, int> known;

    const std::scoped_lock lock (mutex);
    const Key key { parameter.getParameterID(), range.start, range.end, range.interval, range.skew, range.symmetricSkew };

    if (const auto found = known.find (key); found != known.end())
        return found->second;

    // A range with steps snaps any value it is given to start + interval × k, computed in single
    // precision as the range computes it, or to an end of the range. The store then writes the
    // plain value it reads back through the normalised one.
    const auto steps = static_cast<int> (std::ceil ((range.end - range.start) / range.interval));
    auto longest = 0;

    const auto count = [&] (float snapped)
    {
        const auto written = parameter.convertFrom0to1 (parameter.convertTo0to1 (snapped));
        longest = std::max (longest, static_cast<int> (textOfValue (written).getNumBytesAsUTF8()));
    };

    count (range.start);
    count (range.end);

    for (int k = 1; k <= steps; ++k)
        count (juce::jlimit (range.start, range.end, range.start + range.interval * static_cast<float> (k)));

    known.emplace (key, longest);
    return longest;
}
} // namespace SavedState
