#pragma once

#include <juce_events/juce_events.h>

class TessaluneAudioProcessorEditor;

/** Redraws the whole editor on every tick, so that the angle line and the pass ring follow the
    parameter and the audio engine. */
class RepaintTimer final : public juce::Timer
{
public:
    explicit RepaintTimer (TessaluneAudioProcessorEditor& editorToRepaint);
    ~RepaintTimer() override;

    void timerCallback() override;

private:
    TessaluneAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepaintTimer)
};
