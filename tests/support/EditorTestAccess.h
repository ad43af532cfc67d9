#pragma once

#include <stdexcept>
#include <vector>

#include "editor/TessaluneAudioProcessorEditor.h"

/** The editor's private controls, look-and-feels and timer, for tests: the editor names this
    struct as a friend. Every test program uses this one definition; a second struct of the same
    name in the same program would break the one-definition rule. */
struct EditorTestAccess
{
    using Editor = TessaluneAudioProcessorEditor;

    explicit EditorTestAccess (Editor& e)
        : editor (e),
          angleKnob (e.angleKnob), speedBpmKnob (e.speedBpmKnob), speedFreeKnob (e.speedFreeKnob),
          volKnob (e.volKnob), pitchKnob (e.pitchKnob), verbKnob (e.verbKnob),
          inputSlider (e.inputSlider), mixSlider (e.mixSlider), outputSlider (e.outputSlider),
          angleLabel (e.angleLabel), speedBpmLabel (e.speedBpmLabel), speedFreeLabel (e.speedFreeLabel),
          volLabel (e.volLabel), pitchLabel (e.pitchLabel), verbLabel (e.verbLabel),
          inputLabel (e.inputLabel), mixLabel (e.mixLabel), outputLabel (e.outputLabel),
          speedSyncButton (e.speedSyncButton),
          largeRotarySliderLookAndFeel (e.largeRotarySliderLookAndFeel),
          smallRotarySliderLookAndFeel (e.smallRotarySliderLookAndFeel),
          horizontalSliderLookAndFeel (e.horizontalSliderLookAndFeel),
          syncButtonLookAndFeel (e.syncButtonLookAndFeel),
          bigLabelLookAndFeel (e.bigLabelLookAndFeel),
          smallLabelLookAndFeel (e.smallLabelLookAndFeel)
    {
    }

    /** Null until the end of the editor's construction. */
    [[nodiscard]] RepaintTimer* repaintTimer() const { return editor.repaintTimer.get(); }

    struct NamedSlider
    {
        const char* name;
        juce::Slider& slider;
        const char* parameterID;
    };

    struct NamedLabel
    {
        const char* name;
        juce::Label& label;
    };

    /** The nine knobs and sliders with the parameters they are bound to. */
    [[nodiscard]] std::vector<NamedSlider> sliders() const
    {
        return { { "angleKnob", angleKnob, "angle" },       { "speedBpmKnob", speedBpmKnob, "speedBpm" },
                 { "speedFreeKnob", speedFreeKnob, "speedFree" }, { "volKnob", volKnob, "vol" },
                 { "pitchKnob", pitchKnob, "pitch" },       { "verbKnob", verbKnob, "verb" },
                 { "inputSlider", inputSlider, "input" },   { "mixSlider", mixSlider, "mix" },
                 { "outputSlider", outputSlider, "output" } };
    }

    [[nodiscard]] std::vector<NamedLabel> labels() const
    {
        return { { "angleLabel", angleLabel }, { "speedBpmLabel", speedBpmLabel }, { "speedFreeLabel", speedFreeLabel },
                 { "volLabel", volLabel },     { "pitchLabel", pitchLabel },       { "verbLabel", verbLabel },
                 { "inputLabel", inputLabel }, { "mixLabel", mixLabel },           { "outputLabel", outputLabel } };
    }

    /** A knob or slider by its member name; throws for a name that is none. */
    [[nodiscard]] NamedSlider sliderNamed (const juce::String& name) const
    {
        for (const auto& s : sliders())
            if (name == s.name)
                return s;

        throw std::invalid_argument ("no slider " + name.toStdString());
    }

    /** A label by its member name; throws for a name that is none. */
    [[nodiscard]] juce::Label& labelNamed (const juce::String& name) const
    {
        for (const auto& l : labels())
            if (name == l.name)
                return l.label;

        throw std::invalid_argument ("no label " + name.toStdString());
    }

    Editor& editor;

    juce::Slider &angleKnob, &speedBpmKnob, &speedFreeKnob, &volKnob, &pitchKnob, &verbKnob;
    juce::Slider &inputSlider, &mixSlider, &outputSlider;
    juce::Label &angleLabel, &speedBpmLabel, &speedFreeLabel, &volLabel, &pitchLabel, &verbLabel;
    juce::Label &inputLabel, &mixLabel, &outputLabel;
    juce::ToggleButton& speedSyncButton;

    juce::LookAndFeel &largeRotarySliderLookAndFeel, &smallRotarySliderLookAndFeel, &horizontalSliderLookAndFeel;
    juce::LookAndFeel &syncButtonLookAndFeel, &bigLabelLookAndFeel, &smallLabelLookAndFeel;
};
