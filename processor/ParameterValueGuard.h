#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "RelaxedAtomic.h"

/** Keeps normalised values that are not numbers, or lie beyond 0..1, out of a processor's parameters.

    A host, or a damaged automation lane, can send NaN, and JUCE's parameter classes store it as it
    comes: from there it would reach the audio (every sample NaN, or silence) and every later save.
    The guard listens to each parameter ahead of the parameter store and puts the last good value
    back before the store or the processor hears of the change. A value beyond 0..1, infinities
    included, is limited to the end of the range it points to, which JUCE's float and choice
    parameters do by themselves and its bool parameter does not.

    JUCE calls a parameter's listeners newest first, so the guard must be made after the parameter
    store has attached its own. Listeners attached later still (an editor's controls) hear the
    value as the host sent it, and then the good one again. Safe on any thread.
*/
class ParameterValueGuard final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterValueGuard (juce::AudioProcessor& processor);
    ~ParameterValueGuard() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<RelaxedAtomic<float>[]> lastGoodValues; // normalised, by parameter index

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterValueGuard)
};
