#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Tells an LV2 host the current value of every parameter.

    JUCE's LV2 wrapper offers the parameters to the host as properties. It sends the host a value
    (a patch:Set on the notify output) only when that value changes, and it ignores a host's request
    for the values (patch:Get). A host would therefore never learn the values of a new instance, nor
    those a restored state leaves as they were, and would show them as 0. An announced value reaches
    the host at the start of the next processing call.

    Only the LV2 build announces anything: elsewhere the same notification would reach the host as
    an edit by the user, marking its project as modified. */
class Lv2ParameterAnnouncer final : private juce::ValueTree::Listener
{
public:
    /** Also announces every time the store's state is replaced, which is how a saved state is
        restored. */
    Lv2ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce, juce::AudioProcessorValueTreeState& store);
    ~Lv2ParameterAnnouncer() override;

    /** Announces every parameter's current value (LV2 build only). Never on the audio thread: the
        notification takes the parameters' listener locks. */
    void announce();

private:
    void valueTreeRedirected (juce::ValueTree&) override;

    juce::AudioProcessor& processor;
    juce::ValueTree& state;
    const bool isLv2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2ParameterAnnouncer)
};
