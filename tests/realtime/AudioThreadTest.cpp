/*
 * Checks that the processor's processBlock neither allocates heap memory nor locks a mutex on the
 * calling thread once prepareToPlay has run. It covers mono and stereo layouts, several prepared
 * sizes, a playing and a stopped transport, no play head, and a host that reports its position
 * only once. The first test proves that the counter registers both kinds of call, so the zeros
 * demanded later mean something.
 */
#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/realtime/AllocationCounter.h"
#include "tests/support/ProcessorFixtures.h"

TEST (AudioThread, CounterSeesAllocationsAndLocks)
{
    // Guards the test below against a counter that silently counts nothing.
    ScopedAllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 4096);
    std::vector<int> vector (100);
    juce::CriticalSection section;
    const juce::ScopedLock lock (section);
    EXPECT_GE (counter.getAllocations(), 2u);
    EXPECT_GE (counter.getLocks(), 1u);
}

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocksAfterPrepare)
{
    struct Case
    {
        int channels;
        int preparedSize;
        bool playing;
        bool withPlayHead;
        bool reportsChangesOnly = false; // a position in the first block only, as LV2 hosts give
    };

    // Prepared size 1 makes the half-size block 0 frames long; 333 and 1000 are odd sizes that no
    // power of two covers.
    const Case cases[] = {
        { 1, 64, true, true },  { 2, 64, true, true },    { 1, 512, false, true }, { 2, 512, true, true },
        { 2, 1, true, true },   { 2, 4096, true, false }, { 1, 1000, true, false }, { 2, 333, false, true },
        { 2, 512, true, true, true }, { 1, 64, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.preparedSize) + " frames");

        // A fresh processor for each case, so no state from a previous layout or size carries
        // over.
        TessaluneAudioProcessor processor;
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        setParameter (processor, ParameterIDs::speedFree, 200.0f);
        setParameter (processor, ParameterIDs::speedSync, 0.0f); // short passes: many wraps below

        FakePlayHead playHead;
        playHead.set (133.0, c.playing);
        processor.setPlayHead (c.withPlayHead ? &playHead : nullptr);
        processor.prepareToPlay (48000.0, c.preparedSize);

        // Every block size up to the prepared one, starting with the very first block.
        std::vector<juce::AudioBuffer<float>> blocks;
        // The buffers are built before any counter exists, so their own allocations are not
        // charged to processBlock. For a prepared size of 64 the block sizes are 64, 1, 32, 64 and
        // 0.
        for (const auto size : { c.preparedSize, 1, c.preparedSize / 2, c.preparedSize, 0 })
            blocks.push_back (noiseBuffer (c.channels, size, size));
        juce::MidiBuffer midi;
        int processed = 0;

        // Forty rounds of five blocks each; with the short passes set above, the engine wraps many
        // times, so an allocation made only on a wrap would still be caught.
        for (int round = 0; round < 40; ++round)
        {
            for (auto& block : blocks)
            {
                // processed counts blocks across every round. The position is dropped just before
                // the second block, so only the very first block sees one.
                if (c.reportsChangesOnly && processed++ == 1)
                    playHead.position.reset();

                // A new counter for each block, so a failure names the size of the block that
                // allocated or locked.
                ScopedAllocationCounter counter;
                processor.processBlock (block, midi);
                ASSERT_EQ (counter.getAllocations(), 0u) << "block of " << block.getNumSamples();
                ASSERT_EQ (counter.getLocks(), 0u) << "block of " << block.getNumSamples();
            }
        }
        // playHead was declared after the processor and is destroyed before it, so the processor
        // must not keep its address.
        processor.setPlayHead (nullptr);
    }
}
