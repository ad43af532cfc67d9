// The audio path beside a plain copy-and-gain baseline in the same binary, so that the numbers read
// as a ratio on whatever machine runs them.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/SweepEngine.h"
#include "processor/TessaluneAudioProcessor.h"

namespace
{
class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        return info;
    }
};

juce::AudioBuffer<float> fixedInput (int channels, int frames)
{
    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** What any effect costs at least: copy the block and apply one gain. */
void baselineCopyAndGain (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    const auto input = fixedInput (2, frames);
    juce::AudioBuffer<float> buffer (2, frames), copy (2, frames);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        copy.makeCopyOf (buffer, true);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), copy.getReadPointer (c), 0.5f, frames);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

void sweepEngineAlone (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    const auto input = fixedInput (2, frames);
    juce::AudioBuffer<float> buffer (2, frames);
    SweepEngine engine;
    engine.reset();

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        engine.process (buffer, 120.0f, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

void processBlockPlaying (benchmark::State& state)
{
    const auto frames = static_cast<int> (state.range (0));
    const auto input = fixedInput (2, frames);
    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    PlayingHead playHead;
    TessaluneAudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, frames);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
    // Seconds of 48 kHz audio processed per second of CPU time: how many times real time.
    state.counters["xRealTime"] = benchmark::Counter (static_cast<double> (state.iterations()) * frames / 48000.0,
                                                      benchmark::Counter::kIsRate);
    processor.setPlayHead (nullptr);
}
} // namespace

BENCHMARK (baselineCopyAndGain)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (sweepEngineAlone)->Arg (64)->Arg (512)->Arg (4096);
BENCHMARK (processBlockPlaying)->Arg (64)->Arg (512)->Arg (4096);
