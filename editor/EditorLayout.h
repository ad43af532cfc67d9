#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed 800x500 panel: where every control sits and the geometry of the angle display. All
    values are in editor pixels; nothing here depends on the window's current size. */
namespace EditorLayout
{
inline constexpr int width = 800;
inline constexpr int height = 500;

inline constexpr int repaintIntervalMs = 8;

// Controls, in the order resized() places them. The two speed knobs share one place and so do
// their labels: only one pair is visible at a time.
inline const juce::Rectangle<int> angleKnob { 55, 168, 100, 100 };
inline const juce::Rectangle<int> angleLabel { 56, 275, 100, 20 };
inline const juce::Rectangle<int> speedKnob { 644, 168, 100, 100 };
inline const juce::Rectangle<int> speedLabel { 645, 275, 100, 20 };
inline const juce::Rectangle<int> speedSyncButton { 673, 302, 50, 20 };
inline const juce::Rectangle<int> volKnob { 306, 366, 37, 37 };
inline const juce::Rectangle<int> volLabel { 291, 404, 70, 20 };
inline const juce::Rectangle<int> pitchKnob { 381, 366, 37, 37 };
inline const juce::Rectangle<int> pitchLabel { 366, 404, 70, 20 };
inline const juce::Rectangle<int> verbKnob { 456, 366, 37, 37 };
inline const juce::Rectangle<int> verbLabel { 441, 404, 70, 20 };
inline const juce::Rectangle<int> inputSlider { 16, 455, 178, 15 };
inline const juce::Rectangle<int> inputLabel { 56, 473, 100, 20 };
inline const juce::Rectangle<int> mixSlider { 311, 455, 178, 15 };
inline const juce::Rectangle<int> mixLabel { 350, 473, 100, 20 };
inline const juce::Rectangle<int> outputSlider { 605, 455, 178, 15 };
inline const juce::Rectangle<int> outputLabel { 645, 473, 100, 20 };

// The knobs and sliders show no text box; JUCE still takes a box size along with the style.
inline constexpr int textBoxWidth = 40;
inline constexpr int textBoxHeight = 80;

inline constexpr float smallKnobLabelFontHeight = 13.0f;
inline constexpr float sliderLabelFontHeight = 17.0f;
inline constexpr float largeKnobLabelFontHeight = 18.0f;

/** The angle display. The line's first end runs clockwise round a rhombus as the angle goes from 0
    to 360 degrees (left corner at 0, top at 90, right at 180, bottom at 270); the second end is its
    mirror image through the centre. A ring travels along the line once per pass. */
namespace Display
{
inline constexpr float leftX = 191.75f;
inline constexpr float horizontalSpan = 415.75f;
inline constexpr float rightX = 607.5f; // leftX + horizontalSpan
inline constexpr float middleY = 223.75f;
inline constexpr float verticalHalfSpan = 98.5f;
inline constexpr float topY = 125.25f;    // middleY - verticalHalfSpan
inline constexpr float bottomY = 322.25f; // middleY + verticalHalfSpan

inline constexpr float lineThickness = 1.0f;

inline constexpr float ringThickness = 3.0f;
inline constexpr float largestRingDiameter = 35.0f; // at mid-pass
inline constexpr const char* ringColourText = "FF00d1ff";
} // namespace Display
} // namespace EditorLayout
