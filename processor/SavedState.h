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

/** The parameter tree a block holds, cleaned and ready for the store's replaceState, or an invalid
    tree when the block must be refused (and nothing may change). On top of isAcceptableBlock and
    the root tag (the store's type, in any letter case):
    - text and CDATA are removed: a value tree has no place for them;
    - values that are not finite or would overflow JUCE's reader are made safe (see
      makeParameterValuesSafe);
    - every parameter child gets the value it stands for: the default where it has none, and the
      parameter's current value for a parameter the block lacks, appended in the store's order;
    - the result, written as a save and read back, must pass the same checks and give exactly the
      same tree, so that what is applied is also what the next session load restores. */
[[nodiscard]] juce::ValueTree readParameterTree (const void* data, int sizeInBytes, juce::AudioProcessorValueTreeState& store);

/** True when the tree, written as a save, passes the checks of isAcceptableBlock with
    `reservedBytes` to spare and reads back as exactly the same tree: types, property names and
    texts, and children, all in order. */
[[nodiscard]] bool savesAsItself (const juce::ValueTree& tree, int reservedBytes = 0);

/** Writes the tree as a save: JUCE's binary-XML form of its XML. */
void writeBlock (const juce::ValueTree& state, juce::MemoryBlock& destination);

/** Makes the "value" of every child that names one of the store's parameters safe to read and to
    save again:
    - a text that reads as not-a-number is removed, so the parameter takes its default, exactly as
      for a child that has no value;
    - a text that reads as infinite, or beyond single precision, becomes the end of the
      parameter's range that it points to;
    - an exponent with more digits than any double needs is shortened to one that gives the same
      number (JUCE's reader would overflow an int on it);
    every other text is left exactly as it was, so valid saves load as they always have. */
void makeParameterValuesSafe (juce::ValueTree& state, juce::AudioProcessorValueTreeState& store);
} // namespace SavedState
