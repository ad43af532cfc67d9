#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"

// Built and run under ThreadSanitizer as well: there, any data race between the audio thread, host
// automation, state saving/restoring and the editor's reads fails the run.
TEST (Concurrency, AudioAutomationStateAndEditorReadsRunTogether)
{
    TessaluneAudioProcessor processor;
    FakePlayHead playHead;
    playHead.set (128.0, true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (44100.0, 256);
    setParameter (processor, ParameterIDs::speedFree, 200.0f);

    std::atomic<bool> done { false };
    std::atomic<int> blocksProcessed { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        auto buffer = noiseBuffer (2, 256, 1, 0.5f);
        for (int block = 0; block < 3000; ++block)
        {
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    ASSERT_FALSE (std::isnan (buffer.getSample (c, i)));
            blocksProcessed = block + 1;
        }
        done = true;
    });

    std::thread automation ([&]
    {
        juce::Random random (21);
        const auto& parameters = processor.getParameters();
        while (! done)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
    });

    std::thread state ([&]
    {
        juce::MemoryBlock block;
        int round = 0;
        while (! done)
        {
            processor.getStateInformation (block);
            if (++round % 2 == 0)
                processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        }
    });

    std::thread editorReads ([&]
    {
        auto* angle = processor.getValueTreeState().getRawParameterValue (ParameterIDs::angle);
        while (! done)
        {
            const auto phase = processor.getSweepPhase();
            ASSERT_GE (phase, 0.0f);
            ASSERT_LE (phase, 1.0f);
            ASSERT_GE (angle->load(), 0.0f);
            std::this_thread::yield();
        }
    });

    audio.join();
    automation.join();
    state.join();
    editorReads.join();

    EXPECT_EQ (blocksProcessed, 3000);
    processor.setPlayHead (nullptr);
}

TEST (Concurrency, ASettingCopiedLateByAnotherThreadNeverReachesTheAudio)
{
    // Two threads change parameters at once, and one of them copies the settings it read before the
    // other's change into the engine after it. The interleaving is driven by hand: the late copy is
    // written straight into the engine, and the audio that follows must be that of the new values.
    const auto prepared = [] (TessaluneAudioProcessor& processor, FakePlayHead& playHead)
    {
        playHead.set (120.0, true);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (44100.0, 256);
        setParameter (processor, ParameterIDs::mix, 20.0f);
        setParameter (processor, ParameterIDs::vol, 30.0f);
        setParameter (processor, ParameterIDs::angle, 180.0f);
    };

    TessaluneAudioProcessor processor, reference;
    FakePlayHead playHead, referencePlayHead;
    prepared (processor, playHead);
    prepared (reference, referencePlayHead);

    auto& engine = const_cast<SweepEngine&> (processor.getEngine());
    engine.mix = ParameterDefaults::mix;
    engine.vol = ParameterDefaults::vol;
    engine.angle = ParameterDefaults::angle;

    juce::MidiBuffer midi;
    auto buffer = noiseBuffer (2, 256, 3, 0.5f);
    auto expected = buffer;
    processor.processBlock (buffer, midi);
    reference.processBlock (expected, midi);

    EXPECT_TRUE (sameBits (buffer, expected));
    EXPECT_EQ (engine.mix, 20.0f);

    processor.setPlayHead (nullptr);
    reference.setPlayHead (nullptr);
}
