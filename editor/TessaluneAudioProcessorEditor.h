#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "RepaintTimer.h"

class TessaluneAudioProcessor;

/** The plug-in window: a fixed 800x500 panel over the skin image with the angle and speed knobs,
    the vol, pitch and verb knobs, the input, mix and output sliders, the sync toggle, labels that
    show values while a control moves and take typed values, and the animated angle line and ring. */
class TessaluneAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    TessaluneAudioProcessorEditor (TessaluneAudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& state);
    ~TessaluneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The name of the tempo division at the truncated index, or an empty text outside 0..21. */
    static juce::String getDivisionName (float value);

    /** A pass length for display: "0 ms" near zero, two decimals in ms below a second, else in s. */
    static juce::String formatMilliseconds (float milliseconds);

    //==============================================================================
    /** Black disc with a white ring, and a white dot that travels inside the rim with the value. */
    class LargeRotarySliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        LargeRotarySliderLookAndFeel();

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    /** A thin white ring and a rounded white needle that turns with the value. */
    class SmallRotarySliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        SmallRotarySliderLookAndFeel();

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    /** A thin grey track, a cyan value track from the left end and a round white thumb. */
    class HorizontalSliderLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        HorizontalSliderLookAndFeel();

        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
        int getSliderThumbRadius (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    /** A small round tick, filled when on, and the button text in white when on, grey when off. */
    class SyncButtonLookAndFeel final : public juce::LookAndFeel_V4
    {
    public:
        SyncButtonLookAndFeel();

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                          bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    };

    /** White label text without background or outline; an open text editor is centred and has no
        outline. The big and small labels look alike and share this. */
    class ValueLabelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ValueLabelLookAndFeel();

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
        void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    };

    class BigLabelLookAndFeel final : public ValueLabelLookAndFeel
    {
    };

    class SmallLabelLookAndFeel final : public ValueLabelLookAndFeel
    {
    };

private:
    void initializeControls();

    /** A control's value made into the text its label shows. */
    using ValueText = juce::String (*) (float);

    /** The label shows the value from the press on the control until the release, and the name
        again after it; value changes made while no button is held on the control leave it alone. */
    void installValueDisplay (juce::Slider& control, juce::Label& label, const juce::String& parameterID,
                              const juce::String& nameText, ValueText valueText);

    /** A click opens the label's editor on the value text; a committed entry sets the parameter and
        puts the name back. */
    void installTypedEntry (juce::Label& label, const juce::String& parameterID, const juce::String& nameText,
                            ValueText valueText);

    void showAngleValue();
    void showDivisionValue();
    void showFreeSpeedValue();

    void takeTypedAngle();
    void takeTypedDivision();
    void takeTypedFreeSpeed();

    [[nodiscard]] float rawValue (const juce::String& parameterID) const;

    /** The parameter's plain value as the parameter itself holds it: the same number as the store's
        raw value, but already new while the controls are still hearing of a change. */
    [[nodiscard]] float currentValue (const juce::String& parameterID) const;

    /** Sets a parameter from a typed plain value, limited to its range and snapped to its interval.
        No change gesture: the host hears a single new value. */
    void setFromTypedEntry (const juce::String& parameterID, float plainValue);

    juce::AudioProcessorValueTreeState& valueTreeState;
    TessaluneAudioProcessor& audioProcessor;

    std::unique_ptr<RepaintTimer> repaintTimer;

    juce::Slider inputSlider, mixSlider, outputSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment, mixAttachment, outputAttachment;
    juce::Label inputLabel, mixLabel, outputLabel;

    juce::Slider angleKnob, speedBpmKnob, speedFreeKnob, volKnob, pitchKnob, verbKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> angleAttachment, speedBpmAttachment,
        speedFreeAttachment, volAttachment, pitchAttachment, verbAttachment;
    juce::Label angleLabel, speedBpmLabel, speedFreeLabel, volLabel, pitchLabel, verbLabel;

    juce::ToggleButton speedSyncButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> speedSyncAttachment;

    LargeRotarySliderLookAndFeel largeRotarySliderLookAndFeel;
    SmallRotarySliderLookAndFeel smallRotarySliderLookAndFeel;
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    SyncButtonLookAndFeel syncButtonLookAndFeel;
    BigLabelLookAndFeel bigLabelLookAndFeel;
    SmallLabelLookAndFeel smallLabelLookAndFeel;

    // Tests reach the controls through this; the product never does.
    friend struct EditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaluneAudioProcessorEditor)
};
