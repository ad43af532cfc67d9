#include <limits>

#include <gtest/gtest.h>

#include "editor/TessaluneAudioProcessorEditor.h"
#include "tests/support/EditorFixtures.h"
#include "tests/support/EditorTestAccess.h"

// What the labels under the controls show. Opening a label's editor and typing into it needs a
// real window with the keyboard focus: those tests live in the GUI test program.

namespace
{
using Editor = TessaluneAudioProcessorEditor;

struct TextCase
{
    float value;
    const char* expected;
};
} // namespace

TEST (ValueTexts, DivisionNameOfATruncatedIndex)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const TextCase cases[] = {
        { 0.0f, "1/64 T" }, { 1.0f, "1/64" },    { 2.0f, "1/64 D" },  { 10.0f, "1/8" },   { 12.0f, "1/4 T" },
        { 13.0f, "1/4" },   { 18.0f, "1 BAR" },  { 21.0f, "8 BARS" }, { 21.9f, "8 BARS" }, { 13.99f, "1/4" },
        { -0.5f, "1/64 T" }, // truncated toward zero
        { 22.0f, "" },      { -1.0f, "" },       { 1.0e10f, "" },     { -1.0e10f, "" },   { inf, "" },
        { -inf, "" },       { nan, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::getDivisionName (c.value), c.expected) << "of " << c.value;
}

TEST (ValueTexts, MillisecondsBelowASecondAndSecondsFromOne)
{
    const TextCase cases[] = {
        { 200.0f, "200.00 ms" },  { 500.0f, "500.00 ms" }, { 999.0f, "999.00 ms" }, { 1000.0f, "1.00 s" },
        { 1500.0f, "1.50 s" },    { 1999.0f, "2.00 s" },   { 2500.0f, "2.50 s" },   { 10000.0f, "10.00 s" },
        { 20000.0f, "20.00 s" },  { 2.5f, "2.50 ms" },
        // The unit follows the length, not its rounded text.
        { 999.999f, "1000.00 ms" },
        // Strictly between -0.005 and 0.005 reads as a plain zero; the float nearest 0.005 lies below it.
        { 0.0f, "0 ms" },         { 0.004f, "0 ms" },      { -0.003f, "0 ms" },     { 0.005f, "0 ms" },
        { -0.005f, "0 ms" },      { 0.006f, "0.01 ms" },   { -0.006f, "-0.01 ms" }, { 0.0051f, "0.01 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::formatMilliseconds (c.value), c.expected) << "of " << c.value;
}

//==============================================================================
namespace
{
struct HeldCase
{
    const char* control;
    const char* label;
    const char* parameterID;
    float value;
    const char* shown;
    const char* name;
};

// Pressing a control shows its value; releasing it shows the control's name again.
const HeldCase heldCases[] = {
    { "angleKnob", "angleLabel", "angle", 0.0f, "0 deg", "ANGLE" },
    { "angleKnob", "angleLabel", "angle", 45.0f, "45 deg", "ANGLE" },
    { "angleKnob", "angleLabel", "angle", 360.0f, "360 deg", "ANGLE" },
    { "speedBpmKnob", "speedBpmLabel", "speedBpm", 0.0f, "1/64 T", "SPEED" },
    { "speedBpmKnob", "speedBpmLabel", "speedBpm", 10.0f, "1/8", "SPEED" },
    { "speedBpmKnob", "speedBpmLabel", "speedBpm", 21.0f, "8 BARS", "SPEED" },
    { "speedFreeKnob", "speedFreeLabel", "speedFree", 200.0f, "200.00 ms", "SPEED" },
    { "speedFreeKnob", "speedFreeLabel", "speedFree", 999.0f, "999.00 ms", "SPEED" },
    { "speedFreeKnob", "speedFreeLabel", "speedFree", 1000.0f, "1.00 s", "SPEED" },
    { "speedFreeKnob", "speedFreeLabel", "speedFree", 10000.0f, "10.00 s", "SPEED" },
    { "volKnob", "volLabel", "vol", 0.0f, "0 %", "VOL" },
    { "volKnob", "volLabel", "vol", 0.01f, "0.01 %", "VOL" },
    { "volKnob", "volLabel", "vol", 50.0f, "50.00 %", "VOL" },
    { "volKnob", "volLabel", "vol", 100.0f, "100.00 %", "VOL" },
    { "pitchKnob", "pitchLabel", "pitch", 0.0f, "0 %", "PITCH" },
    { "pitchKnob", "pitchLabel", "pitch", 33.33f, "33.33 %", "PITCH" },
    { "verbKnob", "verbLabel", "verb", 0.0f, "0 %", "VERB" },
    { "verbKnob", "verbLabel", "verb", 100.0f, "100.00 %", "VERB" },
    { "inputSlider", "inputLabel", "input", 0.0f, "0 dB", "IN" },
    { "inputSlider", "inputLabel", "input", 0.01f, "0.01 dB", "IN" },
    { "inputSlider", "inputLabel", "input", -0.01f, "-0.01 dB", "IN" },
    { "inputSlider", "inputLabel", "input", 3.5f, "3.50 dB", "IN" },
    { "inputSlider", "inputLabel", "input", 12.0f, "12.00 dB", "IN" },
    { "inputSlider", "inputLabel", "input", -12.0f, "-12.00 dB", "IN" },
    { "mixSlider", "mixLabel", "mix", 0.0f, "0.00 %", "MIX" }, // the mix keeps its decimals at zero
    { "mixSlider", "mixLabel", "mix", 37.5f, "37.50 %", "MIX" },
    { "mixSlider", "mixLabel", "mix", 100.0f, "100.00 %", "MIX" },
    { "outputSlider", "outputLabel", "output", 0.0f, "0 dB", "OUT" },
    { "outputSlider", "outputLabel", "output", -0.01f, "-0.01 dB", "OUT" },
    { "outputSlider", "outputLabel", "output", -12.0f, "-12.00 dB", "OUT" },
};
} // namespace

// JUCE calls onDragStart on the press and onDragEnd on the release (the GUI tests press for real).
TEST (ValueLabels, ShowTheValueFromPressToReleaseThenTheName)
{
    OpenEditor open;
    EditorTestAccess access (dynamic_cast<Editor&> (*open.editor));

    for (const auto& c : heldCases)
    {
        SCOPED_TRACE (testing::Message() << c.control << " at " << c.value);
        setParameter (open.processor, c.parameterID, c.value);
        auto& slider = access.sliderNamed (c.control).slider;
        auto& label = access.labelNamed (c.label);

        slider.onDragStart();
        EXPECT_EQ (label.getText(), c.shown);

        slider.onDragEnd();
        EXPECT_EQ (label.getText(), c.name);
    }
}

TEST (ValueLabels, ZeroRuleHoldsStrictlyInsideFiveThousandths)
{
    struct Case
    {
        const char* control;
        const char* label;
        const char* parameterID;
        float raw;
        const char* shown;
    };

    // Raw values between the parameters' steps, written straight into the store: the labels show
    // whatever value the store holds when they read it.
    const Case cases[] = {
        { "inputSlider", "inputLabel", "input", 0.004f, "0 dB" },
        { "inputSlider", "inputLabel", "input", -0.004f, "0 dB" },
        { "inputSlider", "inputLabel", "input", 0.005f, "0 dB" }, // the float lies just below 0.005
        { "inputSlider", "inputLabel", "input", 0.006f, "0.01 dB" },
        { "inputSlider", "inputLabel", "input", -0.006f, "-0.01 dB" },
        { "outputSlider", "outputLabel", "output", -0.005f, "0 dB" },
        { "volKnob", "volLabel", "vol", 0.004f, "0 %" },
        { "volKnob", "volLabel", "vol", 0.006f, "0.01 %" },
        { "mixSlider", "mixLabel", "mix", 0.004f, "0.00 %" },
        { "angleKnob", "angleLabel", "angle", 0.004f, "0 deg" },
        { "angleKnob", "angleLabel", "angle", -0.003f, "0 deg" },
        { "angleKnob", "angleLabel", "angle", 0.005f, "0 deg" },
        { "angleKnob", "angleLabel", "angle", 0.006f, "0.006 deg" },
        { "angleKnob", "angleLabel", "angle", 12.5f, "12.5 deg" },
    };

    OpenEditor open;
    EditorTestAccess access (dynamic_cast<Editor&> (*open.editor));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.control << " at raw " << c.raw);
        open.processor.getValueTreeState().getRawParameterValue (c.parameterID)->store (c.raw);

        access.sliderNamed (c.control).slider.onDragStart();
        EXPECT_EQ (access.labelNamed (c.label).getText(), c.shown);
    }
}

TEST (ValueLabels, OnlyTheSpeedLabelsFollowChangesNotMadeByHand)
{
    struct Case
    {
        const char* control;
        const char* label;
        double value;
        const char* shown;
    };

    // The controls move as the host, a loaded state or a typed entry would move them: with no
    // mouse button held on them.
    const Case cases[] = {
        { "angleKnob", "angleLabel", 200.0, "ANGLE" },     { "volKnob", "volLabel", 12.0, "VOL" },
        { "pitchKnob", "pitchLabel", 13.0, "PITCH" },      { "verbKnob", "verbLabel", 14.0, "VERB" },
        { "inputSlider", "inputLabel", -3.0, "IN" },       { "mixSlider", "mixLabel", 20.0, "MIX" },
        { "outputSlider", "outputLabel", 4.0, "OUT" },     { "speedBpmKnob", "speedBpmLabel", 13.0, "1/4" },
        { "speedFreeKnob", "speedFreeLabel", 2500.0, "2.50 s" },
    };

    OpenEditor open;
    EditorTestAccess access (dynamic_cast<Editor&> (*open.editor));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        access.sliderNamed (c.control).slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (access.labelNamed (c.label).getText(), c.shown);
    }
}

//==============================================================================
TEST (SyncToggle, EveryStateChangeShowsThePairThatTheParameterSays)
{
    OpenEditor open ([] (TessaluneAudioProcessor& p) { setParameter (p, ParameterIDs::speedSync, 1.0f); });
    EditorTestAccess access (dynamic_cast<Editor&> (*open.editor));
    auto& toggle = access.speedSyncButton;

    const auto expectSyncedPair = [&access] (bool synced)
    {
        EXPECT_EQ (access.speedBpmKnob.isVisible(), synced);
        EXPECT_EQ (access.speedBpmLabel.isVisible(), synced);
        EXPECT_EQ (access.speedFreeKnob.isVisible(), ! synced);
        EXPECT_EQ (access.speedFreeLabel.isVisible(), ! synced);
    };

    expectSyncedPair (true);

    // Switching the toggle sets the parameter before the toggle reports its new state.
    toggle.setToggleState (false, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (rawParameter (open.processor, ParameterIDs::speedSync), 0.0f);
    expectSyncedPair (false);

    toggle.setToggleState (true, juce::sendNotificationSync);
    expectSyncedPair (true);

    // The pointer coming over the toggle or leaving it is a state change too; each one looks at
    // the parameter again. The parameter is changed here without telling anyone, so only the
    // pointer's state change can bring the pairs in line with it.
    const struct
    {
        float value;
        juce::Button::ButtonState state;
        bool synced;
    } pointerCases[] = {
        { 0.0f, juce::Button::buttonOver, false },
        { 1.0f, juce::Button::buttonNormal, true },
        { 1.0f, juce::Button::buttonOver, true },
        { 0.0f, juce::Button::buttonNormal, false },
    };

    auto* speedSync = open.processor.getValueTreeState().getParameter (ParameterIDs::speedSync);

    for (const auto& c : pointerCases)
    {
        SCOPED_TRACE (testing::Message() << "value " << c.value);
        speedSync->setValue (c.value);
        toggle.setState (c.state);
        expectSyncedPair (c.synced);
    }
}

// A loaded state, or a host that automates from its GUI thread, changes a parameter on the message
// thread: each control's attachment hears of it before the parameter store's raw value changes.
TEST (SyncToggle, SpeedLabelsAndPairsShowAChangeMadeOnTheMessageThread)
{
    OpenEditor open ([] (TessaluneAudioProcessor& p) { setParameter (p, ParameterIDs::speedSync, 1.0f); });
    EditorTestAccess access (dynamic_cast<Editor&> (*open.editor));

    setParameter (open.processor, ParameterIDs::speedBpm, 13.0f);
    EXPECT_EQ (access.speedBpmLabel.getText(), "1/4");

    setParameter (open.processor, ParameterIDs::speedSync, 0.0f);
    EXPECT_FALSE (access.speedBpmKnob.isVisible());
    EXPECT_TRUE (access.speedFreeKnob.isVisible());
    EXPECT_TRUE (access.speedFreeLabel.isVisible());

    TessaluneAudioProcessor saved;
    setParameter (saved, ParameterIDs::speedFree, 2500.0f);
    setParameter (saved, ParameterIDs::speedSync, 1.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    open.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_EQ (access.speedFreeLabel.getText(), "2.50 s");
    EXPECT_TRUE (access.speedBpmKnob.isVisible());
    EXPECT_FALSE (access.speedFreeKnob.isVisible());
    EXPECT_EQ (access.speedBpmLabel.getText(), "1/8");
}
