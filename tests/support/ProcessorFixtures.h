#pragma once

#include <cmath>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/TessaluneAudioProcessor.h"

/** A play head that reports whatever the test sets, or nothing at all. */
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    std::optional<juce::AudioPlayHead::PositionInfo> position;

    void set (std::optional<double> bpm, bool playing)
    {
        juce::AudioPlayHead::PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        position = info;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (position)
            return *position;
        return {};
    }
};

inline void setParameter (TessaluneAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Gives every parameter of `target` a value other than the one it has in `reference`, so that a
    restore into `target` that changes nothing cannot pass for one that restored the same values. */
inline void setOtherValues (juce::AudioProcessor& target, juce::AudioProcessor& reference)
{
    const auto& targets = target.getParameters();
    const auto& references = reference.getParameters();

    for (int i = 0; i < targets.size(); ++i)
        targets[i]->setValueNotifyingHost (references[i]->getValue() < 0.5f ? 1.0f : 0.0f);
}

inline float rawParameter (TessaluneAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

inline juce::AudioBuffer<float> noiseBuffer (int channels, int frames, juce::int64 seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

/** Plays one block of noise with the transport running and tells whether every output sample is a
    finite number. */
inline bool playsFinite (TessaluneAudioProcessor& processor)
{
    FakePlayHead playHead;
    playHead.set (120.0, true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 512);

    auto buffer = noiseBuffer (2, 512, 7, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.setPlayHead (nullptr);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
