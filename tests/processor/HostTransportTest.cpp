#include <optional>

#include <gtest/gtest.h>

#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"

namespace
{
struct Transport
{
    std::optional<double> bpm;
    bool playing;
};

struct Step
{
    const char* name;
    bool preparedFirst;              // prepareToPlay again before the step
    std::optional<Transport> report; // what the host reports in the step's first block, if anything
    Transport holds;                 // the transport the step must sound like in every block
};
} // namespace

// LV2 hosts report the transport only when it changes, and JUCE's LV2 wrapper then has a position in
// that block alone. Told only of the changes, the processor must sound bit for bit like one told the
// transport in every block.
TEST (HostTransport, EachReportHoldsUntilTheNext)
{
    const Step steps[] {
        { "nothing reported yet", false, std::nullopt, { 120.0, true } },
        { "rolling at 90", false, Transport { 90.0, true }, { 90.0, true } },
        { "a report without a tempo", false, Transport { std::nullopt, true }, { 120.0, true } },
        { "stopped", false, Transport { 90.0, false }, { 90.0, false } },
        { "prepared again, nothing reported", true, std::nullopt, { 90.0, false } },
        { "rolling at 60", false, Transport { 60.0, true }, { 60.0, true } },
    };

    TessaluneAudioProcessor toldChanges, toldEveryBlock;
    FakePlayHead changes, everyBlock;
    toldChanges.setPlayHead (&changes);
    toldEveryBlock.setPlayHead (&everyBlock);
    toldChanges.prepareToPlay (44100.0, 512);
    toldEveryBlock.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;

    juce::int64 seed = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        if (step.preparedFirst)
        {
            toldChanges.prepareToPlay (44100.0, 512);
            toldEveryBlock.prepareToPlay (44100.0, 512);
        }
        everyBlock.set (step.holds.bpm, step.holds.playing);

        // Long enough for a pass to end at every tempo here (the "1/8" pass lasts 0.5 s at 60).
        for (int block = 0; block < 60; ++block)
        {
            if (block == 0 && step.report)
                changes.set (step.report->bpm, step.report->playing);
            else
                changes.position.reset();

            auto a = noiseBuffer (2, 512, ++seed);
            auto b = a;
            toldChanges.processBlock (a, midi);
            toldEveryBlock.processBlock (b, midi);
            ASSERT_TRUE (sameBits (a, b)) << "block " << block;
        }
    }

    toldChanges.setPlayHead (nullptr);
    toldEveryBlock.setPlayHead (nullptr);
}
