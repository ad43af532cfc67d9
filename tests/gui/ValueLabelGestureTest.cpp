#include <cmath>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/EditorOnScreen.h"

// The labels under the controls, driven by the real pointer and keyboard: what they show while a
// control is pressed, dragged, released, double-clicked or automated, and what a click on a label
// opens.

using namespace GuiTest;

namespace
{
struct Pair
{
    const char* control;
    const char* label;
    const char* parameterID;
    const char* name;
};

const Pair pairs[] = {
    { "angleKnob", "angleLabel", "angle", "ANGLE" },
    { "speedBpmKnob", "speedBpmLabel", "speedBpm", "SPEED" },
    { "speedFreeKnob", "speedFreeLabel", "speedFree", "SPEED" },
    { "volKnob", "volLabel", "vol", "VOL" },
    { "pitchKnob", "pitchLabel", "pitch", "PITCH" },
    { "verbKnob", "verbLabel", "verb", "VERB" },
    { "inputSlider", "inputLabel", "input", "IN" },
    { "mixSlider", "mixLabel", "mix", "MIX" },
    { "outputSlider", "outputLabel", "output", "OUT" },
};

/** The pair of a control or of a label, by its member name. */
const Pair& pairOf (const juce::String& controlOrLabel)
{
    for (const auto& p : pairs)
        if (controlOrLabel == p.control || controlOrLabel == p.label)
            return p;

    throw std::invalid_argument ("no control or label " + controlOrLabel.toStdString());
}

bool isKnob (const Pair& pair)
{
    return juce::String (pair.control).endsWith ("Knob");
}

/** Whether a label's text is a value text that reads back as the parameter's value: the unit the
    control's values carry, and the number to within the text's precision. */
bool readsBackAs (const juce::String& text, const juce::String& parameterID, float value)
{
    const auto number = text.getFloatValue();
    const auto near = [] (float a, float b, float tolerance) { return std::abs (a - b) <= tolerance; };

    if (parameterID == ParameterIDs::speedBpm)
        return text == TempoDivisions::getName (juce::roundToInt (value));

    if (parameterID == ParameterIDs::angle)
        return text.endsWith (" deg") && near (number, value, 0.0f);

    if (parameterID == ParameterIDs::speedFree)
        return text.endsWith (" s") ? near (number * 1000.0f, value, 5.0f)
                                    : text.endsWith (" ms") && near (number, value, 0.005f);

    if (parameterID == ParameterIDs::input || parameterID == ParameterIDs::output)
        return text.endsWith (" dB") && near (number, value, 0.005f);

    return text.endsWith (" %") && near (number, value, 0.005f);
}

/** Sets a parameter from a thread of its own, as a host's automation does. */
void automateFromAnotherThread (TessaluneAudioProcessor& processor, const juce::String& parameterID, float value)
{
    std::thread host ([&] { setParameter (processor, parameterID, value); });
    host.join();
}

/** Waits until the control has followed a parameter change: the control's own update is where
    its label hears of it. */
bool controlFollows (juce::Slider& slider, float value)
{
    return pumpUntil ([&] { return juce::approximatelyEqual (static_cast<float> (slider.getValue()), value); });
}
} // namespace

//==============================================================================
TEST (ValueLabelGestures, PressShowsTheValueDragFollowsItReleaseShowsTheName)
{
    struct Case
    {
        const char* control;
        float start;
        const char* pressed;
    };

    // A press on a slider moves its value to the pointer, so the sliders are pressed beyond an end
    // of their track, where their value already is, and dragged towards the other end.
    const Case cases[] = {
        { "angleKnob", 45.0f, "45 deg" },        { "speedBpmKnob", 10.0f, "1/8" },    { "speedFreeKnob", 1000.0f, "1.00 s" },
        { "volKnob", 0.0f, "0 %" },              { "pitchKnob", 50.0f, "50.00 %" },   { "verbKnob", 12.5f, "12.50 %" },
        { "inputSlider", -12.0f, "-12.00 dB" },  { "mixSlider", 100.0f, "100.00 %" }, { "outputSlider", 12.0f, "12.00 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto& pair = pairOf (c.control);
        EditorOnScreen screen (EditorOnScreen::showing (c.control, { { pair.parameterID, c.start } }));
        auto& processor = screen.open.processor;
        ASSERT_TRUE (screen.window.show());

        auto& slider = screen.access.sliderNamed (c.control).slider;
        auto& label = screen.access.labelNamed (pair.label);
        ASSERT_EQ (label.getText(), pair.name);

        const auto atMaximum = juce::approximatelyEqual (static_cast<double> (c.start), slider.getMaximum());

        if (isKnob (pair))
            Mouse::moveToCentreOf (slider);
        else
            Mouse::moveTo (slider, { atMaximum ? slider.getWidth() - 2 : 1, slider.getHeight() / 2 });

        Mouse::press();
        ASSERT_TRUE (pumpUntil ([&] { return slider.isMouseButtonDown(); }));
        EXPECT_EQ (label.getText(), c.pressed);

        // Two steps of the drag, so that the label is seen to follow a second change too.
        for (int step = 0; step < 2; ++step)
        {
            SCOPED_TRACE (testing::Message() << "step " << step);
            const auto before = rawParameter (processor, pair.parameterID);

            if (isKnob (pair))
                Mouse::moveBy (0, -20);
            else
                Mouse::moveBy (atMaximum ? -20 : 20, 0);

            EXPECT_TRUE (pumpUntil ([&]
                                    {
                                        const auto now = rawParameter (processor, pair.parameterID);
                                        return ! juce::approximatelyEqual (now, before)
                                               && readsBackAs (label.getText(), pair.parameterID, now);
                                    }))
                << "label " << label.getText() << ", value " << rawParameter (processor, pair.parameterID);
        }

        Mouse::release();
        ASSERT_TRUE (pumpUntil ([&] { return ! slider.isMouseButtonDown(); }));
        EXPECT_EQ (label.getText(), pair.name);
    }
}

TEST (ValueLabelGestures, AutomationMovesOnlyTheSpeedLabelsWhileNoButtonIsHeld)
{
    struct Case
    {
        const char* control;
        float automated;
        const char* shown;
    };

    const Case cases[] = {
        { "angleKnob", 200.0f, "ANGLE" },     { "volKnob", 12.0f, "VOL" },       { "pitchKnob", 0.0f, "PITCH" },
        { "verbKnob", 99.0f, "VERB" },        { "inputSlider", -3.0f, "IN" },    { "mixSlider", 20.0f, "MIX" },
        { "outputSlider", 4.5f, "OUT" },      { "speedBpmKnob", 13.0f, "1/4" },  { "speedFreeKnob", 2500.0f, "2.50 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto& pair = pairOf (c.control);
        EditorOnScreen screen (EditorOnScreen::showing (c.control));
        ASSERT_TRUE (screen.window.show());

        auto& slider = screen.access.sliderNamed (c.control).slider;
        auto& label = screen.access.labelNamed (pair.label);

        // The pointer rests on the control, with no button down.
        Mouse::moveToCentreOf (slider);
        ASSERT_TRUE (pumpUntil ([&] { return slider.isMouseOver(); }));

        automateFromAnotherThread (screen.open.processor, pair.parameterID, c.automated);
        ASSERT_TRUE (controlFollows (slider, c.automated));
        EXPECT_EQ (label.getText(), c.shown);
    }
}

TEST (ValueLabelGestures, AutomationReachesTheHiddenSpeedLabel)
{
    struct Case
    {
        const char* hiddenControl;
        const char* shownControl;
        float automated;
        const char* shown;
    };

    const Case cases[] = { { "speedFreeKnob", "speedBpmKnob", 2500.0f, "2.50 s" },
                           { "speedBpmKnob", "speedFreeKnob", 13.0f, "1/4" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hiddenControl);
        const auto& pair = pairOf (c.hiddenControl);

        EditorOnScreen screen (EditorOnScreen::showing (c.shownControl));
        ASSERT_TRUE (screen.window.show());

        auto& slider = screen.access.sliderNamed (c.hiddenControl).slider;
        auto& label = screen.access.labelNamed (pair.label);
        ASSERT_FALSE (label.isVisible());

        automateFromAnotherThread (screen.open.processor, pair.parameterID, c.automated);
        ASSERT_TRUE (controlFollows (slider, c.automated));
        EXPECT_EQ (label.getText(), c.shown);

        // Switching the pair shows what the hidden label took meanwhile.
        Mouse::clickOn (screen.access.speedSyncButton);
        ASSERT_TRUE (pumpUntil ([&] { return label.isShowing(); }));
        EXPECT_EQ (label.getText(), c.shown);
    }
}

TEST (ValueLabelGestures, WhileAControlIsHeldItsLabelFollowsAutomation)
{
    struct Case
    {
        const char* control;
        float automated;
        const char* shown;
    };

    const Case cases[] = {
        { "angleKnob", 200.0f, "200 deg" },    { "volKnob", 75.0f, "75.00 %" }, { "pitchKnob", 0.0f, "0 %" },
        { "verbKnob", 1.5f, "1.50 %" },        { "inputSlider", -6.5f, "-6.50 dB" }, { "mixSlider", 0.0f, "0.00 %" },
        { "outputSlider", 6.25f, "6.25 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto& pair = pairOf (c.control);
        // Away from the automated value, so that the press alone cannot show it (a press on a
        // slider moves it to the middle of its track, far from these values too).
        EditorOnScreen screen (EditorOnScreen::showing (c.control, { { pair.parameterID, c.automated > 5.0f ? 3.0f : 7.0f } }));
        ASSERT_TRUE (screen.window.show());

        auto& slider = screen.access.sliderNamed (c.control).slider;
        auto& label = screen.access.labelNamed (pair.label);

        Mouse::pressOn (slider);
        ASSERT_TRUE (pumpUntil ([&] { return slider.isMouseButtonDown(); }));
        ASSERT_NE (label.getText(), pair.name);

        automateFromAnotherThread (screen.open.processor, pair.parameterID, c.automated);
        ASSERT_TRUE (controlFollows (slider, c.automated));
        EXPECT_EQ (label.getText(), c.shown);

        Mouse::release();
        ASSERT_TRUE (pumpUntil ([&] { return ! slider.isMouseButtonDown(); }));
        EXPECT_EQ (label.getText(), pair.name);
    }
}

TEST (ValueLabelGestures, DoubleClickResetsToTheDefaultAndEndsOnTheName)
{
    struct Case
    {
        const char* control;
        float awayFromDefault;
        float defaultValue;
    };

    const Case cases[] = {
        { "angleKnob", 300.0f, 45.0f },       { "speedBpmKnob", 2.0f, 10.0f },  { "speedFreeKnob", 7000.0f, 1000.0f },
        { "volKnob", 10.0f, 50.0f },          { "pitchKnob", 90.0f, 50.0f },    { "verbKnob", 1.0f, 50.0f },
        { "inputSlider", -11.0f, 0.0f },      { "mixSlider", 3.0f, 100.0f },    { "outputSlider", 9.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        const auto& pair = pairOf (c.control);
        EditorOnScreen screen (EditorOnScreen::showing (c.control, { { pair.parameterID, c.awayFromDefault } }));
        ASSERT_TRUE (screen.window.show());

        auto& slider = screen.access.sliderNamed (c.control).slider;
        auto& label = screen.access.labelNamed (pair.label);
        MouseEventCounter events (slider);

        Mouse::doubleClickOn (slider);
        ASSERT_TRUE (pumpUntil ([&] { return events.ups == 2; }));
        EXPECT_FLOAT_EQ (rawParameter (screen.open.processor, pair.parameterID), c.defaultValue);
        EXPECT_EQ (label.getText(), pair.name);
    }
}

//==============================================================================
TEST (ValueLabelGestures, OneClickOpensTheEditorOnTheValueAllSelected)
{
    struct Case
    {
        const char* label;
        float value;
        const char* editorText;
    };

    const Case cases[] = {
        { "angleLabel", 45.0f, "45" },              { "angleLabel", 0.0f, "0" },
        { "speedBpmLabel", 13.0f, "1/4" },          { "speedBpmLabel", 21.0f, "8 BARS" },
        { "speedFreeLabel", 1000.0f, "1.00 s" },    { "speedFreeLabel", 200.0f, "200.00 ms" },
        { "volLabel", 50.0f, "50.00 %" },           { "volLabel", 0.0f, "0 %" },
        { "pitchLabel", 100.0f, "100.00 %" },       { "verbLabel", 0.01f, "0.01 %" },
        { "inputLabel", 3.5f, "3.50 dB" },          { "inputLabel", 0.0f, "0 dB" },
        { "mixLabel", 100.0f, "100.00 %" },         { "mixLabel", 0.0f, "0.00 %" },
        { "outputLabel", -12.0f, "-12.00 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.label << " at " << c.value);
        const auto& pair = pairOf (c.label);
        const juce::String parameterID (pair.parameterID);
        EditorOnScreen screen (EditorOnScreen::showing (c.label, { { parameterID, c.value } }));
        auto& label = screen.access.labelNamed (c.label);
        ASSERT_TRUE (screen.window.show());

        Mouse::clickOn (label);
        ASSERT_TRUE (pumpUntil ([&] { return label.isBeingEdited() && label.getCurrentTextEditor()->hasKeyboardFocus (false); }));

        auto* editor = label.getCurrentTextEditor();
        const juce::String expected (c.editorText);
        EXPECT_EQ (editor->getText(), expected);
        EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, expected.length()));

        // Escape leaves everything as it was.
        Keyboard::tap ("Escape");
        ASSERT_TRUE (pumpUntil ([&] { return ! label.isBeingEdited(); }));
        EXPECT_FLOAT_EQ (rawParameter (screen.open.processor, parameterID), c.value);
        // The synced speed's label takes the name it holds as an entry that names no division,
        // and shows the current one.
        EXPECT_EQ (label.getText(), parameterID == ParameterIDs::speedBpm ? expected : juce::String (pair.name));
    }
}

//==============================================================================
TEST (SyncToggleGestures, ClickingSwapsTheSpeedPairs)
{
    EditorOnScreen screen (EditorOnScreen::showing ("speedBpmKnob"));
    ASSERT_TRUE (screen.window.show());
    auto& access = screen.access;

    for (const auto synced : { false, true, false })
    {
        SCOPED_TRACE (testing::Message() << "to " << (synced ? "synced" : "free"));
        Mouse::clickOn (access.speedSyncButton);
        ASSERT_TRUE (pumpUntil ([&] { return access.speedSyncButton.getToggleState() == synced; }));

        EXPECT_EQ (access.speedBpmKnob.isVisible(), synced);
        EXPECT_EQ (access.speedBpmLabel.isVisible(), synced);
        EXPECT_EQ (access.speedFreeKnob.isVisible(), ! synced);
        EXPECT_EQ (access.speedFreeLabel.isVisible(), ! synced);
        EXPECT_FLOAT_EQ (rawParameter (screen.open.processor, ParameterIDs::speedSync), synced ? 1.0f : 0.0f);
    }
}

TEST (SyncToggleGestures, PointerEnteringTheToggleShowsThePairTheParameterSays)
{
    EditorOnScreen screen (EditorOnScreen::showing ("speedBpmKnob"));
    ASSERT_TRUE (screen.window.show());
    auto& access = screen.access;

    for (const auto synced : { false, true })
    {
        SCOPED_TRACE (testing::Message() << "to " << (synced ? "synced" : "free"));

        // A change made on the message thread (a state load, a host that automates from there)
        // reaches the toggle before the parameter store holds it. Whatever pair that left on
        // screen, the pointer coming over the toggle shows the right one.
        Mouse::moveTo (*screen.open.editor, { 400, 40 });
        ASSERT_TRUE (pumpUntil ([&] { return ! access.speedSyncButton.isOver(); }));
        setParameter (screen.open.processor, ParameterIDs::speedSync, synced ? 1.0f : 0.0f);

        Mouse::moveToCentreOf (access.speedSyncButton);
        ASSERT_TRUE (pumpUntil ([&] { return access.speedSyncButton.isOver(); }));

        EXPECT_EQ (access.speedBpmKnob.isVisible(), synced);
        EXPECT_EQ (access.speedBpmLabel.isVisible(), synced);
        EXPECT_EQ (access.speedFreeKnob.isVisible(), ! synced);
        EXPECT_EQ (access.speedFreeLabel.isVisible(), ! synced);
    }
}
