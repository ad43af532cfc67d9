#include "TessaluneAudioProcessorEditor.h"

// Placeholder: the drawing of the six look-and-feels comes next.
using Editor = TessaluneAudioProcessorEditor;

Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel() = default;

void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle,
                                                             float rotaryEndAngle, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

Editor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel() = default;

void Editor::SmallRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle,
                                                             float rotaryEndAngle, juce::Slider& slider)
{
    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

juce::Slider::SliderLayout Editor::SmallRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel() = default;

void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&) { return 15; }

juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel() = default;

void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookAndFeel_V4::drawToggleButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                                 float w, float h, bool ticked, bool isEnabled,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookAndFeel_V4::drawTickBox (g, component, x, y, w, h, ticked, isEnabled, shouldDrawButtonAsHighlighted,
                                 shouldDrawButtonAsDown);
}

Editor::ValueLabelLookAndFeel::ValueLabelLookAndFeel() = default;

void Editor::ValueLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                              juce::TextEditor& textEditor)
{
    LookAndFeel_V4::fillTextEditorBackground (g, width, height, textEditor);
}

void Editor::ValueLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
