#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading and writing the saved-state block. A host hands us whatever its project file holds, and
    a damaged or hostile project must never hang, crash or poison the plug-in, nor make it write a
    save that it would refuse to read again.

    A save of this plug-in is about 400 bytes: a root element, ten parameter elements, two
    attributes each, no name longer than 10 bytes, two levels deep. The limits below allow for
    far larger saves (from later versions, or kept unknown content) and still bound the time and
    memory that JUCE's parser, the value tree and its XML writer can spend on a block: several of
    their steps cost the square of the attributes of one element, and every distinct name enters
    JUCE's global string pool. */
namespace SavedState
{
/** JUCE's parser, the value tree and its XML writer all recurse once per level, so an absurdly
    deep document would otherwise exhaust the host thread's stack. */
inline constexpr int maxNestingDepth = 64;

/** The whole block as the host hands it over, 160 times a save. A limit on the bytes bounds every
    shape of document at once: the counts below alone would still let thousands of elements with
    dozens of distinct names each through. */
inline constexpr int maxBlockBytes = 64 * 1024;

/** Elements in the document, 23 times a save's 11. */
inline constexpr int maxElements = 256;

/** Attributes of one element, 16 times a save's 2; bounds the square-cost steps per element. */
inline constexpr int maxAttributesPerElement = 32;

/** Bytes of one element or attribute name, 12 times the longest a save uses ("PARAMETERS"). */
inline constexpr int maxNameBytes = 128;

/** True when the block is in JUCE's binary-XML form ("VC2!", length, text), within the limits
    above, and its text, read exactly as AudioProcessor::getXmlFromBinary reads it, is a
    well-formed XML document that JUCE's parser can be given safely and reads as expat does.
    Checked by expat, which rejects malformed UTF-8, broken character references, duplicate
    attributes and truncated text; refused as well, though well-formed:
    - a DOCTYPE (JUCE's parser would expand its entities);
    - a processing instruction other than the XML declaration (JUCE's parser loops for ever on
      one followed by text);
    - a character reference with more digits than any code point needs (JUCE's reader gives up
      after a few digits and reads another character than expat);
    - an attribute name starting with "base64:" (the value tree turns it into binary data under
      another name).
    No save has any of them. */
[[nodiscard]] bool isAcceptableBlock (const void* data, int sizeInBytes);

/** The names a saved parameter child carries, as the parameter store writes them. */
inline const juce::Identifier idProperty { "id" };
inline const juce::Identifier valueProperty { "value" };

/** The parameter tree a block holds, ready for the store's replaceState, or an invalid tree when
    the block must be refused (and nothing may change). On top of isAcceptableBlock and the root
    tag (the store's type, in any letter case):
    - text and CDATA are removed: a value tree has no place for them;
    - every child that names a parameter gets, as its value text, exactly the text the store
      writes for the value the parameter takes from it (see valueTakenFrom): the default where it
      has no value, and a parameter the block lacks is appended with its current value, in the
      store's order. The store then rewrites no text at the load, whatever the instance held
      before, so the tree applied is, byte for byte, what the next save writes;
    - that save must pass the same checks and read back as exactly the same tree, with room left
      for every value text the store may later write longer (see longestValueText): whatever the
      user then changes, every save the instance writes loads again. */
[[nodiscard]] juce::ValueTree readParameterTree (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& store);

/** True when the tree, written as a save and `roomToGrow` bytes longer, passes the checks of
    isAcceptableBlock, and the save reads back as exactly the same tree. */
[[nodiscard]] bool savesAsItself (const juce::ValueTree& tree, int roomToGrow = 0);

/** Exactly the same tree: types, property names and texts in order, children in order. A binary
    property never counts as the same, as a save cannot carry one. */
[[nodiscard]] bool isSameTree (const juce::ValueTree& a, const juce::ValueTree& b);

/** Writes the tree as a save: JUCE's binary-XML form of its XML. */
void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination);

/** The plain value a parameter ends up holding when the store hands it `number`: not-a-number
    stands for no value, the parameter's default; anything beyond the range ends at the end it
    points to; the rest is snapped as the parameter and the store convert it. */
[[nodiscard]] float valueTakenFrom (const juce::RangedAudioParameter& parameter, double number);

/** The text the parameter store writes for a plain value. */
[[nodiscard]] juce::String textOfValue (float value);

/** The text the parameter store writes for the value one of its parameters holds now. */
[[nodiscard]] juce::String textOfCurrentValue (juce::AudioProcessorValueTreeState& store, const juce::String& id);

/** No float is written longer than "-0.00001234567890123457": a sign, "0." and 20 decimals. */
inline constexpr int longestTextOfAnyFloat = 23;

/** The bytes of the longest text the store writes for any value the parameter can hold. */
[[nodiscard]] int longestValueText (const juce::RangedAudioParameter& parameter);
} // namespace SavedState
