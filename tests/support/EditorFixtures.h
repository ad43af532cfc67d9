#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameters.h"
#include "processor/TempoDivisions.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"

/** A processor and the editor it creates, the way a host opens the plug-in window. */
struct OpenEditor
{
    /** beforeOpening may set parameters that matter only when the window opens. */
    explicit OpenEditor (const std::function<void (TessaluneAudioProcessor&)>& beforeOpening = {})
        : editor (open (processor, beforeOpening))
    {
    }

    ~OpenEditor() { close(); }

    /** Deletes the editor as a host does when it closes the window. */
    void close()
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor);
            delete std::exchange (editor, nullptr);
        }
    }

    TessaluneAudioProcessor processor;
    juce::AudioProcessorEditor* editor;

private:
    static juce::AudioProcessorEditor* open (TessaluneAudioProcessor& p,
                                             const std::function<void (TessaluneAudioProcessor&)>& beforeOpening)
    {
        if (beforeOpening)
            beforeOpening (p);
        return p.createEditorIfNeeded();
    }

    JUCE_DECLARE_NON_COPYABLE (OpenEditor)
};

namespace EditorFixtures
{
inline constexpr double sampleRate = 44100.0;

/** With "1/2" at 120 beats per minute a pass lasts one second: 44100 frames at 44.1 kHz, so that
    quarter passes are whole numbers of frames. */
inline constexpr int framesPerPass = 44100;

/** Starts the transport at 120 beats per minute with one pass per second and plays the given
    number of frames, leaving the engine at that many frames into its first pass (phase
    frames / framesPerPass; exactly 1 after a whole pass, until the next block wraps it). */
inline void playFrames (TessaluneAudioProcessor& processor, int frames)
{
    const auto halfNote = TempoDivisions::getNames().indexOf ("1/2");
    setParameter (processor, ParameterIDs::speedSync, 1.0f);
    setParameter (processor, ParameterIDs::speedBpm, static_cast<float> (halfNote));

    FakePlayHead playHead;
    playHead.set (120.0, true);
    processor.setPlayHead (&playHead);

    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < frames;)
    {
        const auto n = std::min (blockSize, frames - done);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        processor.processBlock (buffer, midi);
        done += n;
    }

    processor.setPlayHead (nullptr);
}
} // namespace EditorFixtures
