#include "SweepEngine.h"

#include <cmath>

#include "TempoDivisions.h"

namespace
{
// The same conversion as juce::Decibels::decibelsToGain with its -100 dB floor, written out so that
// the engine's output depends only on the single-precision steps below, whatever JUCE's helper does.
[[nodiscard]] inline float levelToGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

[[nodiscard]] inline bool isForward (float angle) noexcept
{
    return angle < 90.0f || angle >= 270.0f;
}
} // namespace

SweepEngine::PassSettings SweepEngine::readPassSettings() const noexcept
{
    return { angle.load(), speedBpm.load(), speedFree.load(), speedSync.load(), vol.load() };
}

int32_t SweepEngine::computePeriodSamples (const PassSettings& settings) const noexcept
{
    float length;

    if (settings.speedSync)
        length = (60.0f / hostBpm) * TempoDivisions::getBeats (settings.speedBpm) * sampleRate;
    else
        length = (settings.speedFree / 1000.0f) * sampleRate;

    // A pass needs at least one frame: a sample rate of 0 or a nonsensical tempo must neither
    // divide by zero later nor stall the counter.
    return std::max (truncateToInt32 (length), int32_t { 1 });
}

void SweepEngine::restartFades() noexcept
{
    fadeInEven.restart();
    fadeInOdd.restart();
    fadeOutEven.restart();
    fadeOutOdd.restart();
}

void SweepEngine::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto* fade : { &fadeInEven, &fadeInOdd, &fadeOutEven, &fadeOutOdd })
        fade->sampleRate = newSampleRate;
}

void SweepEngine::reset() noexcept
{
    periodSamples = computePeriodSamples (readPassSettings());
    sampleCounter = 0;
    restartFades();
}

void SweepEngine::process (juce::AudioBuffer<float>& buffer, float bpm, bool isPlaying) noexcept
{
    // Only a usable tempo is stored, and only when it differs in hundredths; a host reporting 0, a
    // negative or a non-finite tempo leaves the pass length at the last good one.
    const auto tempoIsUsable = std::isfinite (bpm) && bpm > 0.0f;
    const auto newTempo = truncateToInt32 (bpm * 100.0f);
    const auto storeTempo = [&]
    {
        if (tempoIsUsable && truncateToInt32 (hostBpm * 100.0f) != newTempo)
            hostBpm = bpm;
    };

    if (! isPlaying)
    {
        // The tempo is kept up to date while stopped, so that the pass waiting at rest, and with it
        // the first pass after the transport starts, already has the host's current tempo: a
        // playback that started with a pass from a stale tempo would sit off the beat to its end.
        storeTempo();

        reset();
        return;
    }

    const auto settings = readPassSettings();
    const auto depth = (1.0f - settings.vol / 100.0f) * -32.0f;
    const auto travelsToOdd = isForward (settings.angle);

    const auto numFrames = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();

    auto counter = sampleCounter.load();
    auto period = periodSamples.load();

    for (int frame = 0; frame < numFrames; ++frame)
    {
        if (counter >= period)
        {
            // Published at once, so that the editor never pairs the old pass's count with the
            // new pass's length for the rest of the block.
            period = computePeriodSamples (settings);
            counter = 0;
            sampleCounter = 0;
            periodSamples = period;
            restartFades();
        }

        // Stored after the wrap test of the block's first frame, so a new tempo acts at the next
        // wrap; a pass under way keeps its length.
        storeTempo();

        const auto c = static_cast<float> (counter);
        const auto p = static_cast<float> (period);
        const auto h = p * 0.5f;
        const auto firstHalf = counter < truncateToInt32 (h);
        const auto inFadeOutWindow = ! firstHalf && c >= p - sampleRate * 0.01f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto isEven = (channel % 2) == 0;
            const auto level = firstHalf ? (1.0f - c / h) * depth : ((c - h) / h) * depth;

            if (! juce::exactlyEqual (level, lastLevelDb))
            {
                lastLevelDb = level;
                lastLevelGain = levelToGain (level);
            }

            auto& sample = channels[channel][frame];
            auto y = lastLevelGain * sample;

            if (firstHalf)
                y = (isEven ? fadeInEven : fadeInOdd).getNextValue (0.0f, y);
            else if (inFadeOutWindow)
                y = (isEven ? fadeOutEven : fadeOutOdd).getNextValue (y, 0.0f);

            // The channel the sound travels to comes in through the first half; the one it leaves
            // goes out through the second half.
            if (firstHalf)
            {
                if (isEven != travelsToOdd)
                    y = y * (c / h);
            }
            else
            {
                if (isEven == travelsToOdd)
                    y = y * (1.0f - (c - h) / h);
            }

            sample = y;
        }

        ++counter;
    }

    sampleCounter = counter;
}
