/*
 * Drives the real editor on screen with synthetic mouse and keyboard input, then checks the
 * processor's parameters and the gestures the host hears. Each case builds an EditorOnScreen
 * showing one named control, waits for its window, acts, and polls with pumpUntil until the event
 * loop has delivered the effect. Slider cases expect each drag to be one begin/end gesture and a
 * double-click to reset the parameter. Label cases check which text reaches the label's
 * text-taking callback. Lifetime cases wrap the sliders', labels' and sync toggle's callbacks with
 * LateCallbackCounter so that any callback run after closing starts is counted.
 */
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "editor/TessaluneAudioProcessorEditor.h"
#include "tests/support/EditorOnScreen.h"

using namespace GuiTest;

namespace
{
// Looked up through sliderNamed; names ending in "Knob" are dragged upwards in the first test, the
// others to the right.
const char* const sliderNames[] = { "angleKnob",   "speedBpmKnob", "speedFreeKnob", "volKnob",     "pitchKnob",
                                    "verbKnob",    "inputSlider",  "mixSlider",     "outputSlider" };

const char* const labelNames[] = { "angleLabel", "speedBpmLabel", "speedFreeLabel", "volLabel",   "pitchLabel",
                                   "verbLabel",  "inputLabel",    "mixLabel",       "outputLabel" };

// The id must name a parameter of the value tree state, since the result of getParameter is
// dereferenced unchecked.
int parameterIndex (TessaluneAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getParameter (id)->getParameterIndex();
}

float defaultValue (TessaluneAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    // getDefaultValue is normalised to 0..1, and convertFrom0to1 maps it into the parameter's own
    // range so it compares with plain values such as the 300 set for angle below.
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

/** Counts every call of the editor's callbacks made once `closing` is set, and still runs the
    editor's own callback, so that a late call also shows under AddressSanitizer. */
struct LateCallbackCounter
{
    bool closing = false;
    int lateCalls = 0;

    // The wrapper copies the original, so the editor's behaviour is kept after the member is
    // reassigned.
    std::function<void()> wrap (std::function<void()> original)
    {
        // An unset callback stays unset, so wrapping never turns "no callback" into a callable
        // one.
        if (! original)
            return {};

        return [this, original]
        {
            lateCalls += closing ? 1 : 0;
            original();
        };
    }

    // Wraps whatever callbacks are installed at the time of the call, so it must run after the
    // editor has set them up; callbacks assigned later go uncounted.
    void watch (EditorTestAccess& access)
    {
        for (const auto& s : access.sliders())
        {
            s.slider.onDragStart = wrap (s.slider.onDragStart);
            s.slider.onValueChange = wrap (s.slider.onValueChange);
            s.slider.onDragEnd = wrap (s.slider.onDragEnd);
        }

        for (const auto& l : access.labels())
        {
            l.label.onEditorShow = wrap (l.label.onEditorShow);
            l.label.onEditorHide = wrap (l.label.onEditorHide);
            l.label.onTextChange = wrap (l.label.onTextChange);
        }

        access.speedSyncButton.onStateChange = wrap (access.speedSyncButton.onStateChange);
    }
};
} // namespace

//==============================================================================
TEST (EditorGestures, DraggingAControlSetsItsParameterInOneGesture)
{
    for (const auto* name : sliderNames)
    {
        SCOPED_TRACE (name);
        EditorOnScreen screen (EditorOnScreen::showing (name));
        ASSERT_TRUE (screen.window.show());

        auto& processor = screen.open.processor;
        const auto control = screen.access.sliderNamed (name);
        auto& slider = control.slider;
        const juce::String id (control.parameterID);
        ASSERT_TRUE (slider.isShowing());

        GestureCounter gestures (processor);
        const auto index = parameterIndex (processor, id);
        const auto before = rawParameter (processor, id);
        const auto isKnob = juce::String (name).endsWith ("Knob");

        // Knobs turn up as the pointer moves up; the sliders follow it to the right.
        Mouse::pressOn (slider);
        Mouse::moveBy (isKnob ? 0 : 30, isKnob ? -30 : 0);
        // Waits until exactly one gesture has begun, the button is still down and the value has
        // moved, proving the change happens during the drag rather than on release.
        ASSERT_TRUE (pumpUntil ([&] { return gestures.begins (index) == 1 && slider.isMouseButtonDown()
                                             && ! juce::approximatelyEqual (rawParameter (processor, id), before); }));

        Mouse::release();
        // Release must end the gesture; together with the single begin checked next, the whole
        // drag counts as one gesture.
        ASSERT_TRUE (pumpUntil ([&] { return gestures.ends (index) == 1; }));
        EXPECT_FALSE (slider.isMouseButtonDown());
        EXPECT_EQ (gestures.begins (index), 1);
        EXPECT_NE (rawParameter (processor, id), before);
    }
}

TEST (EditorGestures, DoubleClickingAControlResetsItsParameter)
{
    struct Case
    {
        const char* name;
        float awayFromDefault;
    };

    // Each value is set away from the parameter's default so that a reset is observable.
    const Case cases[] = { { "angleKnob", 300.0f }, { "speedBpmKnob", 2.0f }, { "speedFreeKnob", 7000.0f },
                           { "volKnob", 10.0f },    { "pitchKnob", 90.0f },   { "verbKnob", 1.0f },
                           { "inputSlider", -11.0f }, { "mixSlider", 3.0f },  { "outputSlider", 9.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorOnScreen screen (EditorOnScreen::showing (c.name));
        ASSERT_TRUE (screen.window.show());

        auto& processor = screen.open.processor;
        const auto control = screen.access.sliderNamed (c.name);
        const juce::String id (control.parameterID);
        setParameter (processor, id, c.awayFromDefault);

        const auto expected = defaultValue (processor, id);
        // Guards against a case value that equals the default, which would let the reset check
        // pass without any double-click.
        ASSERT_FALSE (juce::approximatelyEqual (rawParameter (processor, id), expected));

        Mouse::doubleClickOn (control.slider);
        EXPECT_TRUE (pumpUntil ([&] { return juce::approximatelyEqual (rawParameter (processor, id), expected); }))
            << "value " << rawParameter (processor, id) << ", default " << expected;
    }
}

TEST (EditorGestures, ClickingTheToggleSwitchesSync)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.window.show());
    auto& processor = screen.open.processor;

    // The first click is expected to give 0 and the second 1, so sync must start on; the two
    // clicks leave it as it began.
    for (const auto expected : { 0.0f, 1.0f })
    {
        Mouse::clickOn (screen.access.speedSyncButton);
        EXPECT_TRUE (pumpUntil ([&] { return juce::exactlyEqual (rawParameter (processor, ParameterIDs::speedSync), expected); }));
        // The parameter is 0 or 1, so above 0.5 means the toggle is on.
        EXPECT_EQ (screen.access.speedSyncButton.getToggleState(), expected > 0.5f);
    }
}

//==============================================================================
namespace
{
enum class Ending
{
    returnKey,
    clickElsewhere,
    escape
};

// name is the label's resting text; commits says whether the typed "7" should reach the
// text-taking callback.
struct LabelEntryCase
{
    const char* label;
    const char* name;
    Ending ending;
    bool commits;
};
} // namespace

TEST (EditorGestures, OneClickOpensALabelAndReturnOrAClickElsewhereCommits)
{
    const LabelEntryCase cases[] = {
        { "angleLabel", "ANGLE", Ending::returnKey, true },      { "speedBpmLabel", "SPEED", Ending::returnKey, true },
        { "speedFreeLabel", "SPEED", Ending::returnKey, true },  { "volLabel", "VOL", Ending::returnKey, true },
        { "pitchLabel", "PITCH", Ending::returnKey, true },      { "verbLabel", "VERB", Ending::returnKey, true },
        { "inputLabel", "IN", Ending::returnKey, true },         { "mixLabel", "MIX", Ending::returnKey, true },
        { "outputLabel", "OUT", Ending::returnKey, true },       { "angleLabel", "ANGLE", Ending::clickElsewhere, true },
        { "volLabel", "VOL", Ending::clickElsewhere, true },     { "mixLabel", "MIX", Ending::clickElsewhere, true },
        { "angleLabel", "ANGLE", Ending::escape, false },        { "speedFreeLabel", "SPEED", Ending::escape, false },
        { "pitchLabel", "PITCH", Ending::escape, false },        { "outputLabel", "OUT", Ending::escape, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.label << (c.ending == Ending::returnKey        ? " with Return"
                                                        : c.ending == Ending::clickElsewhere ? " with a click elsewhere"
                                                                                             : " with Escape"));
        EditorOnScreen screen (EditorOnScreen::showing (c.label));
        ASSERT_TRUE (screen.window.show());

        auto* label = &screen.access.labelNamed (c.label);

        // Whatever the value display does with the text later, the callback that takes typed
        // text sees what the label received.
        juce::StringArray seen;
        // Uses onEditorHide when the editor set it, otherwise onTextChange; the reference makes
        // the assignment below replace the label's own member.
        auto& takesText = label->onEditorHide != nullptr ? label->onEditorHide : label->onTextChange;
        // The init-capture copies the old callback before the assignment overwrites it, and
        // label->getText() is read when the callback runs, not now.
        takesText = [&seen, label, original = takesText]
        {
            seen.add (label->getText());
            original();
        };

        Mouse::clickOn (*label);
        // Needs both edit mode and keyboard focus, otherwise the typed key could go elsewhere.
        ASSERT_TRUE (pumpUntil ([&] { return label->isBeingEdited() && label->getCurrentTextEditor()->hasKeyboardFocus (false); }));

        Keyboard::type ("7");
        // The text must be exactly "7", so the key replaced whatever the editor opened with.
        ASSERT_TRUE (pumpUntil ([&] { return label->getCurrentTextEditor()->getText() == "7"; }));

        switch (c.ending)
        {
            case Ending::returnKey:      Keyboard::tap ("Return"); break;
            case Ending::escape:         Keyboard::tap ("Escape"); break;
            // (400, 40) in editor coordinates is taken as a point off the label, so the press
            // takes focus away from it.
            case Ending::clickElsewhere: Mouse::moveTo (*screen.open.editor, { 400, 40 }); Mouse::press(); Mouse::release(); break;
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! label->isBeingEdited(); }));
        // Lets callbacks queued after editing ends run before seen is checked.
        pumpFor (50);

        if (c.commits)
        {
            // Exactly one call with "7": a second call or reformatted text fails.
            EXPECT_EQ (seen, juce::StringArray ("7"));
        }
        else
        {
            // Escape keeps the name; a callback that runs on closing sees it unchanged.
            EXPECT_TRUE (seen.isEmpty() || seen == juce::StringArray (c.name)) << seen.joinIntoString ("|");
        }
    }
}

//==============================================================================
TEST (EditorLifetime, ClosingTheWindowDuringADragRunsNoCallback)
{
    for (const auto* name : sliderNames)
    {
        SCOPED_TRACE (name);
        EditorOnScreen screen (EditorOnScreen::showing (name));
        ASSERT_TRUE (screen.window.show());

        const auto control = screen.access.sliderNamed (name);
        auto* slider = &control.slider;
        const juce::String id (control.parameterID);

        LateCallbackCounter counter;
        // Called after the window is shown, so the editor's callbacks are already in place to be
        // wrapped.
        counter.watch (screen.access);

        GestureCounter gestures (screen.open.processor);
        const auto index = parameterIndex (screen.open.processor, id);

        Mouse::pressOn (*slider);
        // A diagonal move drives knobs (vertical) and sliders (horizontal) alike.
        Mouse::moveBy (8, -8);
        ASSERT_TRUE (pumpUntil ([&] { return gestures.begins (index) == 1 && slider->isMouseButtonDown(); }));

        // The host closes the window while the button is still held. It still hears the end of
        // the change gesture.
        counter.closing = true;
        // Closing happens while the button is still held.
        screen.open.close();
        EXPECT_EQ (counter.lateCalls, 0);
        // The gesture end must come from closing itself, since the button has not yet been
        // released.
        EXPECT_EQ (gestures.ends (index), 1);

        Mouse::release();
        // The mouse-up after closing, and anything it queues, must reach none of the old
        // callbacks.
        pumpFor (50);
        EXPECT_EQ (counter.lateCalls, 0);
    }
}

TEST (EditorLifetime, ClosingTheWindowWhileALabelIsEditedRunsNoCallback)
{
    for (const auto* name : labelNames)
    {
        SCOPED_TRACE (name);
        EditorOnScreen screen (EditorOnScreen::showing (name));
        ASSERT_TRUE (screen.window.show());

        auto* label = &screen.access.labelNamed (name);

        LateCallbackCounter counter;
        counter.watch (screen.access);

        Mouse::clickOn (*label);
        ASSERT_TRUE (pumpUntil ([&] { return label->isBeingEdited(); }));
        // Text is left uncommitted in the editor when the window closes, so closing must not
        // trigger the label's commit or hide callbacks.
        Keyboard::type ("12");
        ASSERT_TRUE (pumpUntil ([&] { return label->getCurrentTextEditor()->getText() == "12"; }));

        counter.closing = true;
        screen.open.close();
        EXPECT_EQ (counter.lateCalls, 0);

        pumpFor (50);
        EXPECT_EQ (counter.lateCalls, 0);
    }
}
