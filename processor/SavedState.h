#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Checks and cleaning applied to a saved-state block before any of it reaches JUCE's XML parser or
    the parameter store. A host hands us whatever its project file holds, and a damaged project
    must never hang, crash or poison the plug-in. */
namespace SavedState
{
/** Deepest element nesting a block may have. A save is two levels deep (the tree and its
    parameters); JUCE's parser, the value tree and its XML writer all recurse once per level, so an
    absurdly deep document would otherwise exhaust the host thread's stack. */
inline constexpr int maxNestingDepth = 64;

/** True when the block is in JUCE's binary-XML form ("VC2!", length, text) and its text, read
    exactly as AudioProcessor::getXmlFromBinary reads it, is a well-formed XML document that JUCE's
    parser can be given safely: checked by expat, which rejects malformed UTF-8, broken character
    references and processing instructions, duplicate attributes and truncated text. Documents
    with a DOCTYPE, with a processing instruction (the XML declaration is not one) or nested deeper
    than maxNestingDepth are refused as well. No save has any of them, and JUCE's parser would
    expand a DOCTYPE's entities, loop for ever on an instruction followed by text, and recurse
    through the nesting with no limit. */
[[nodiscard]] bool holdsWellFormedXml (const void* data, int sizeInBytes);

/** Removes text and CDATA content at every level. A value tree has no place for it (JUCE drops it
    while asserting), and no save contains any. */
void removeTextElements (juce::XmlElement& element);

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
