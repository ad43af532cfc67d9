/*
 * Checks the plugin editor from the outside: where its controls sit, which speed pair shows, how
 * its labels, sliders and button are styled and wired, that its typefaces are shared, that it
 * opens and closes cleanly, and what it paints. Most tests make a processor, set parameters
 * through setParameter, open an editor with OpenEditor or createEditor, and reach the editor's
 * private members through EditorTestAccess. The paint tests move the sweep with
 * EditorFixtures::playFrames, take snapshots with render, and then compare pixels, either between
 * two renderings or against the skin image stretched to the window. Control names written as
 * strings in the test tables are turned into components by controlNamed.
 */
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <TessaluneAssets.h>

#include "editor/TessaluneAudioProcessorEditor.h"
#include "tests/support/EditorFixtures.h"
#include "tests/support/EditorTestAccess.h"
#include "tests/support/JuceTestRun.h"

namespace
{
using Editor = TessaluneAudioProcessorEditor;

// Casts the generic editor held by OpenEditor to the concrete editor; the jassert fires in debug
// builds if the processor made an editor of another type.
Editor& tessaluneEditor (OpenEditor& open)
{
    auto* editor = dynamic_cast<Editor*> (open.editor);
    jassert (editor != nullptr);
    return *editor;
}

// One row of the layout table: a control's name as controlNamed knows it, and its rectangle in
// editor coordinates.
struct ExpectedBounds
{
    const char* name;
    juce::Rectangle<int> bounds;
};

// Turns a table name into the matching EditorTestAccess member. The map is rebuilt on each call,
// and at() throws std::out_of_range for an unknown name, so a misspelt name in a table fails the
// test instead of yielding a null control.
juce::Component& controlNamed (EditorTestAccess& access, const juce::String& name)
{
    const std::map<juce::String, juce::Component*> controls {
        { "angleKnob", &access.angleKnob },       { "angleLabel", &access.angleLabel },
        { "speedBpmKnob", &access.speedBpmKnob }, { "speedBpmLabel", &access.speedBpmLabel },
        { "speedFreeKnob", &access.speedFreeKnob }, { "speedFreeLabel", &access.speedFreeLabel },
        { "speedSyncButton", &access.speedSyncButton },
        { "volKnob", &access.volKnob },           { "volLabel", &access.volLabel },
        { "pitchKnob", &access.pitchKnob },       { "pitchLabel", &access.pitchLabel },
        { "verbKnob", &access.verbKnob },         { "verbLabel", &access.verbLabel },
        { "inputSlider", &access.inputSlider },   { "inputLabel", &access.inputLabel },
        { "mixSlider", &access.mixSlider },       { "mixLabel", &access.mixLabel },
        { "outputSlider", &access.outputSlider }, { "outputLabel", &access.outputLabel },
    };
    // The stored pointers are addresses of members, so the returned reference stays valid as long
    // as the EditorTestAccess it came from.
    return *controls.at (name);
}

// In the order in which the controls are set up, which is also their order as children.
const ExpectedBounds layout[] = {
    { "angleKnob", { 55, 168, 100, 100 } },    { "angleLabel", { 56, 275, 100, 20 } },
    { "speedBpmKnob", { 644, 168, 100, 100 } }, { "speedBpmLabel", { 645, 275, 100, 20 } },
    { "speedFreeKnob", { 644, 168, 100, 100 } }, { "speedFreeLabel", { 645, 275, 100, 20 } },
    { "speedSyncButton", { 673, 302, 50, 20 } },
    { "volKnob", { 306, 366, 37, 37 } },       { "volLabel", { 291, 404, 70, 20 } },
    { "pitchKnob", { 381, 366, 37, 37 } },     { "pitchLabel", { 366, 404, 70, 20 } },
    { "verbKnob", { 456, 366, 37, 37 } },      { "verbLabel", { 441, 404, 70, 20 } },
    { "inputSlider", { 16, 455, 178, 15 } },   { "inputLabel", { 56, 473, 100, 20 } },
    { "mixSlider", { 311, 455, 178, 15 } },    { "mixLabel", { 350, 473, 100, 20 } },
    { "outputSlider", { 605, 455, 178, 15 } }, { "outputLabel", { 645, 473, 100, 20 } },
};
} // namespace

//==============================================================================
TEST (EditorWindow, IsAFixedPanelWithEveryControlInItsPlace)
{
    OpenEditor open;
    auto& editor = tessaluneEditor (open);
    EditorTestAccess access (editor);

    // The editor fills an 800 by 500 area at its own origin, which is also the area every paint
    // test renders.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    // Nothing offers a resize: no limits beyond JUCE's own defaults, no resizer corner.
    EXPECT_FALSE (editor.isResizable());
    // A constrainer built with no arguments supplies JUCE's default limits. An editor that has a
    // constrainer must leave each limit at its default, and an editor with none skips these
    // checks.
    const juce::ComponentBoundsConstrainer unlimited;
    if (const auto* constrainer = editor.getConstrainer())
    {
        EXPECT_EQ (constrainer->getMinimumWidth(), unlimited.getMinimumWidth());
        EXPECT_EQ (constrainer->getMaximumWidth(), unlimited.getMaximumWidth());
        EXPECT_EQ (constrainer->getMinimumHeight(), unlimited.getMinimumHeight());
        EXPECT_EQ (constrainer->getMaximumHeight(), unlimited.getMaximumHeight());
    }

    // Exactly the nineteen controls, in the order they were set up: no resizer corner, no extras.
    ASSERT_EQ (editor.getNumChildComponents(), static_cast<int> (std::size (layout)));

    // Child index i must be the control in row i of the table, so both the order of setup and each
    // rectangle are checked. The speedBpm and speedFree rows share one rectangle because only one
    // of the two pairs shows at a time.
    for (size_t i = 0; i < std::size (layout); ++i)
    {
        // Puts the control's name into any failure message inside the loop.
        SCOPED_TRACE (layout[i].name);
        auto& control = controlNamed (access, layout[i].name);
        EXPECT_EQ (editor.getChildComponent (static_cast<int> (i)), &control);
        EXPECT_EQ (control.getBounds(), layout[i].bounds);
    }
}

TEST (EditorWindow, RepaintsEveryEightMilliseconds)
{
    OpenEditor open;
    EditorTestAccess access (tessaluneEditor (open));

    // The timer may be absent, so the ASSERT stops the test before the pointer is used.
    auto* timer = access.repaintTimer();
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (timer->isTimerRunning());
    EXPECT_EQ (timer->getTimerInterval(), 8);
}

TEST (EditorWindow, ShowsOnlyTheSpeedPairThatMatchesSync)
{
    // One sync state to open the editor with, and the button state and pair visibility that the
    // editor must then show.
    struct Case
    {
        const char* name;
        float speedSync;           // set through the parameter
        bool overwriteRawWithHalf; // then the store's raw value is overwritten with exactly 0.5
        bool toggleOn;
        bool syncedPairVisible;
    };

    // The third case sets sync on through the parameter and then writes 0.5 straight into the raw
    // atomic, which bypasses any notification. The toggle must still read on, but the pair chosen
    // must be the free one, so the editor picks the synced pair only for a raw value above 0.5.
    const Case cases[] = {
        { "sync on", 1.0f, false, true, true },
        { "sync off", 0.0f, false, false, false },
        { "raw 0.5 counts as off", 1.0f, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each case gets a fresh processor, so no setting carries over from the previous case.
        TessaluneAudioProcessor processor;
        setParameter (processor, ParameterIDs::speedSync, c.speedSync);
        if (c.overwriteRawWithHalf)
            processor.getValueTreeState().getRawParameterValue (ParameterIDs::speedSync)->store (0.5f);

        // The editor is made directly, so this test owns it and deletes it through the unique_ptr.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EditorTestAccess access (dynamic_cast<Editor&> (*editor));

        EXPECT_EQ (access.speedSyncButton.getToggleState(), c.toggleOn);
        EXPECT_EQ (access.speedBpmKnob.isVisible(), c.syncedPairVisible);
        EXPECT_EQ (access.speedBpmLabel.isVisible(), c.syncedPairVisible);
        EXPECT_EQ (access.speedFreeKnob.isVisible(), ! c.syncedPairVisible);
        EXPECT_EQ (access.speedFreeLabel.isVisible(), ! c.syncedPairVisible);

        // The pairs share their places whichever is shown.
        EXPECT_EQ (access.speedBpmKnob.getBounds(), access.speedFreeKnob.getBounds());
        EXPECT_EQ (access.speedBpmLabel.getBounds(), access.speedFreeLabel.getBounds());

        // The nineteen children minus the hidden knob and label of the other speed pair leave 17
        // visible.
        int visible = 0;
        for (auto* child : editor->getChildren())
            visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 17);
    }
}

TEST (EditorWindow, LabelsShowTheirNamesInDmSans)
{
    struct Case
    {
        // The label's table name, its expected text, typeface style and font height.
        const char* label;
        const char* text;
        const char* style;
        float height;
    };

    const Case cases[] = {
        { "angleLabel", "ANGLE", "Bold", 18.0f },     { "speedBpmLabel", "SPEED", "Bold", 18.0f },
        { "speedFreeLabel", "SPEED", "Bold", 18.0f }, { "volLabel", "VOL", "Regular", 13.0f },
        { "pitchLabel", "PITCH", "Regular", 13.0f },  { "verbLabel", "VERB", "Regular", 13.0f },
        { "inputLabel", "IN", "Regular", 17.0f },     { "mixLabel", "MIX", "Regular", 17.0f },
        { "outputLabel", "OUT", "Regular", 17.0f },
    };

    // Away from every default, so that a callback run by an attachment's first update would show.
    TessaluneAudioProcessor processor;
    const std::pair<juce::String, float> settings[] = {
        { ParameterIDs::angle, 200.0f }, { ParameterIDs::speedBpm, 3.0f }, { ParameterIDs::speedFree, 2500.0f },
        { ParameterIDs::vol, 12.0f },    { ParameterIDs::pitch, 0.0f },    { ParameterIDs::verb, 99.0f },
        { ParameterIDs::input, -6.0f },  { ParameterIDs::mix, 25.0f },     { ParameterIDs::output, 3.5f },
    };
    // Sets every parameter to the value in the table before the editor exists, so the labels are
    // checked on an editor that opens away from the defaults.
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EditorTestAccess access (dynamic_cast<Editor&> (*editor));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A reference dynamic_cast throws std::bad_cast if the named control is not a Label, which
        // fails the test.
        auto& label = dynamic_cast<juce::Label&> (controlNamed (access, c.label));

        EXPECT_EQ (label.getText(), c.text);
        EXPECT_EQ (label.getFont().getTypefaceName(), "DM Sans");
        EXPECT_EQ (label.getFont().getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height);
        // Text must be centred in the label's bounds on both axes.
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));

        // One click opens the text editor; leaving it keeps the typed text.
        EXPECT_TRUE (label.isEditableOnSingleClick());
        // Editing must start on a single click only; a double click is not a second way in.
        EXPECT_FALSE (label.isEditableOnDoubleClick());
        // Focus loss must keep what was typed rather than throw it away.
        EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
    }
}

TEST (EditorWindow, KnobsAndSlidersShowNoTextOfTheirOwn)
{
    OpenEditor open;
    EditorTestAccess access (tessaluneEditor (open));

    // sliders() gives a name, the slider and its parameter ID for each knob and slider; the ID is
    // not needed here.
    for (const auto& [name, slider, id] : access.sliders())
    {
        SCOPED_TRACE (name);
        juce::ignoreUnused (id);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (slider.getNumChildComponents(), 0); // no value box anywhere
        // The style follows the name: a name ending in "Knob", such as "volKnob", must be a rotary
        // slider dragged vertically, and any other, such as "mixSlider", a horizontal linear
        // slider.
        EXPECT_EQ (slider.getSliderStyle(), juce::String (name).endsWith ("Knob") ? juce::Slider::RotaryVerticalDrag
                                                                                  : juce::Slider::LinearHorizontal);
    }

    // The sync button shows its own text and flips its toggle state on each click.
    EXPECT_EQ (access.speedSyncButton.getButtonText(), "Sync");
    EXPECT_TRUE (access.speedSyncButton.getClickingTogglesState());
}

TEST (EditorWindow, PointerIsAHandOverControlsAndPlainOverLabels)
{
    OpenEditor open;
    EditorTestAccess access (tessaluneEditor (open));
    // Expected cursors are built once, so that each control's cursor can be compared with
    // operator==.
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const juce::MouseCursor plain (juce::MouseCursor::NormalCursor);

    for (const auto& s : access.sliders())
        EXPECT_EQ (s.slider.getMouseCursor(), hand) << s.name;

    EXPECT_EQ (access.speedSyncButton.getMouseCursor(), hand);

    for (const auto& l : access.labels())
        EXPECT_EQ (l.label.getMouseCursor(), plain) << l.name;
}

TEST (EditorWindow, EachControlUsesItsLookAndFeel)
{
    OpenEditor open;
    EditorTestAccess access (tessaluneEditor (open));

    // Addresses are compared, so each control must use the very look-and-feel object owned by the
    // editor. The three slider labels share the big-label look with the large knobs' labels.
    const std::pair<const char*, juce::LookAndFeel*> expected[] = {
        { "angleKnob", &access.largeRotarySliderLookAndFeel },     { "speedBpmKnob", &access.largeRotarySliderLookAndFeel },
        { "speedFreeKnob", &access.largeRotarySliderLookAndFeel }, { "volKnob", &access.smallRotarySliderLookAndFeel },
        { "pitchKnob", &access.smallRotarySliderLookAndFeel },     { "verbKnob", &access.smallRotarySliderLookAndFeel },
        { "inputSlider", &access.horizontalSliderLookAndFeel },    { "mixSlider", &access.horizontalSliderLookAndFeel },
        { "outputSlider", &access.horizontalSliderLookAndFeel },   { "speedSyncButton", &access.syncButtonLookAndFeel },
        { "angleLabel", &access.bigLabelLookAndFeel },             { "speedBpmLabel", &access.bigLabelLookAndFeel },
        { "speedFreeLabel", &access.bigLabelLookAndFeel },         { "inputLabel", &access.bigLabelLookAndFeel },
        { "mixLabel", &access.bigLabelLookAndFeel },               { "outputLabel", &access.bigLabelLookAndFeel },
        { "volLabel", &access.smallLabelLookAndFeel },             { "pitchLabel", &access.smallLabelLookAndFeel },
        { "verbLabel", &access.smallLabelLookAndFeel },
    };

    for (const auto& [name, lookAndFeel] : expected)
        EXPECT_EQ (&controlNamed (access, name).getLookAndFeel(), lookAndFeel) << name;
}

TEST (EditorWindow, ControlsAreBoundToTheirParametersBothWays)
{
    // Every parameter starts away from its range ends, and sync starts off, so the first checks
    // below see the value the control opened on rather than a range limit.
    TessaluneAudioProcessor processor;
    setParameter (processor, ParameterIDs::angle, 123.0f);
    setParameter (processor, ParameterIDs::speedBpm, 7.0f);
    setParameter (processor, ParameterIDs::speedFree, 4321.0f);
    setParameter (processor, ParameterIDs::vol, 33.33f);
    setParameter (processor, ParameterIDs::pitch, 66.0f);
    setParameter (processor, ParameterIDs::verb, 1.25f);
    setParameter (processor, ParameterIDs::input, -7.5f);
    setParameter (processor, ParameterIDs::mix, 42.0f);
    setParameter (processor, ParameterIDs::output, 11.0f);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EditorTestAccess access (dynamic_cast<Editor&> (*editor));
    auto& state = processor.getValueTreeState();

    for (const auto& [name, slider, id] : access.sliders())
    {
        SCOPED_TRACE (name);
        auto* parameter = state.getParameter (id);
        // The range the parameter declares, used both as the expected slider limits and as the two
        // values pushed each way.
        const auto range = parameter->getNormalisableRange();

        // The control opens on the parameter's value and range...
        EXPECT_FLOAT_EQ (static_cast<float> (slider.getValue()), rawParameter (processor, id));
        EXPECT_FLOAT_EQ (static_cast<float> (slider.getMinimum()), range.start);
        EXPECT_FLOAT_EQ (static_cast<float> (slider.getMaximum()), range.end);

        // ...a change of the control reaches the parameter...
        slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (rawParameter (processor, id), range.end);

        // ...and a change of the parameter (the host's automation) moves the control.
        setParameter (processor, id, range.start);
        EXPECT_FLOAT_EQ (static_cast<float> (slider.getValue()), range.start);
    }

    // Sync was set to 0 before the editor was made, so the button must open untoggled.
    EXPECT_FALSE (access.speedSyncButton.getToggleState());
    // Toggling the button on must store 1 in the parameter; setting the parameter back to 0 must
    // then untoggle the button.
    access.speedSyncButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawParameter (processor, ParameterIDs::speedSync), 1.0f);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);
    EXPECT_FALSE (access.speedSyncButton.getToggleState());
}

TEST (EditorWindow, InstallsEveryCallbackSlotAndNoOther)
{
    OpenEditor open;
    EditorTestAccess access (tessaluneEditor (open));

    for (const auto& s : access.sliders())
    {
        SCOPED_TRACE (s.name);
        // Each slider needs all three slots, for the start of a drag, each change of value and the
        // end of a drag.
        EXPECT_TRUE (s.slider.onDragStart != nullptr);
        EXPECT_TRUE (s.slider.onValueChange != nullptr);
        EXPECT_TRUE (s.slider.onDragEnd != nullptr);
    }

    // The large knobs' labels take typed text as their editor closes, the others once it changed.
    for (const auto& l : access.labels())
    {
        SCOPED_TRACE (l.name);
        // Names beginning "angle" or "speed" mark the three large-knob labels: angleLabel,
        // speedBpmLabel and speedFreeLabel. These take their text in onEditorHide, while the
        // others, such as volLabel, use onTextChange instead; each must have exactly one of the
        // two.
        const auto takesTextOnHide = juce::String (l.name).startsWith ("angle") || juce::String (l.name).startsWith ("speed");
        EXPECT_TRUE (l.label.onEditorShow != nullptr);
        EXPECT_EQ (l.label.onEditorHide != nullptr, takesTextOnHide);
        EXPECT_EQ (l.label.onTextChange != nullptr, ! takesTextOnHide);
    }

    // The sync button reacts through onStateChange, and its onClick slot must stay empty.
    EXPECT_TRUE (access.speedSyncButton.onStateChange != nullptr);
    EXPECT_TRUE (access.speedSyncButton.onClick == nullptr);
}

TEST (EditorWindow, TypefacesAreMadeOncePerLibrary)
{
    struct Typefaces
    {
        // The typefaces of three labels: a small knob's, a slider's and a large knob's.
        juce::Typeface::Ptr smallKnobLabels, sliderLabels, largeKnobLabels;
    };

    // Reads the typeface pointers through a fresh EditorTestAccess, so it works for any editor
    // made by the processor.
    const auto typefacesOf = [] (juce::AudioProcessorEditor& e)
    {
        EditorTestAccess access (dynamic_cast<Editor&> (e));
        return Typefaces { access.volLabel.getFont().getTypefacePtr(), access.inputLabel.getFont().getTypefacePtr(),
                           access.angleLabel.getFont().getTypefacePtr() };
    };

    // Collects three readings: the first editor, the same processor's editor after a close and
    // reopen, and a second processor's editor open at the same time.
    std::vector<Typefaces> seen;
    {
        OpenEditor first;
        seen.push_back (typefacesOf (*first.editor));
        // After close, createEditorIfNeeded makes a new editor for the same processor.
        first.close(); // closing and reopening the window
        first.editor = first.processor.createEditorIfNeeded();
        seen.push_back (typefacesOf (*first.editor));

        OpenEditor secondInstance; // another instance with its window open at the same time
        seen.push_back (typefacesOf (*secondInstance.editor));
    }

    // The Typeface::Ptr values are reference-counted, so they stay valid after the editors above
    // have been destroyed at the end of the block.
    ASSERT_NE (seen[0].smallKnobLabels, nullptr);
    ASSERT_NE (seen[0].sliderLabels, nullptr);
    ASSERT_NE (seen[0].largeKnobLabels, nullptr);

    // Every reading must hold the same three typeface objects as the first, so they are made once
    // and shared by every editor and instance.
    for (const auto& later : seen)
    {
        EXPECT_EQ (later.smallKnobLabels.get(), seen[0].smallKnobLabels.get());
        EXPECT_EQ (later.sliderLabels.get(), seen[0].sliderLabels.get());
        EXPECT_EQ (later.largeKnobLabels.get(), seen[0].largeKnobLabels.get());
    }

    // Each use keeps a typeface of its own, even the two made from the same regular font.
    EXPECT_NE (seen[0].smallKnobLabels.get(), seen[0].sliderLabels.get());
    EXPECT_EQ (seen[0].smallKnobLabels->getName(), seen[0].sliderLabels->getName());
}

//==============================================================================
TEST (EditorLifetime, OpensAndClosesManyTimesWithoutComplaint)
{
    // A look-and-feel still used by a control when it goes, or an object left behind, makes JUCE
    // assert, which fails the test; AddressSanitizer builds also catch leaks and stray accesses.
    TessaluneAudioProcessor processor;

    // Forty rounds of opening, painting and deleting give a dangling look-and-feel or a leaked
    // object many chances to show.
    for (int i = 0; i < 40; ++i)
    {
        auto* editor = processor.createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor);

        // A transparent image the size of the window, so the whole editor, with its
        // look-and-feels, is painted once in each round.
        juce::Image image (juce::Image::ARGB, 800, 500, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);

        // The processor is told first, so that getActiveEditor no longer returns the deleted
        // editor and the next round makes a new one.
        processor.editorBeingDeleted (editor);
        delete editor;
    }
}

//==============================================================================
namespace
{
/** The editor drawn into an image, as on a display with the given scale. */
juce::Image render (juce::Component& editor, float scale = 1.0f)
{
    // With a scale other than 1 the snapshot is larger than the window; at 1.5 it is 1200 by 750
    // pixels, and children are included.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

/** Brightest change of any channel within one pixel of (x, y) between two renderings. */
int largestChangeNear (const juce::Image& a, const juce::Image& b, float x, float y)
{
    // Scans a 3 by 3 block of pixels and keeps the largest difference of red, green or blue; alpha
    // is ignored. A pixel going from (10, 10, 10) to (200, 200, 200) gives 190, well over
    // lineChange.
    int largest = 0;
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            // Flooring maps a fractional point to the pixel that contains it; 399.625 gives column
            // 399, so columns 398 to 400 are probed.
            const auto px = static_cast<int> (std::floor (x)) + dx;
            const auto py = static_cast<int> (std::floor (y)) + dy;
            const auto ca = a.getPixelAt (px, py);
            const auto cb = b.getPixelAt (px, py);
            largest = std::max ({ largest, std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                  std::abs (ca.getBlue() - cb.getBlue()) });
        }
    }
    return largest;
}

/** How strongly a pixel reads as the ring's cyan: its weaker of green and blue over its red. */
int cyanness (juce::Colour c)
{
    // A cyan pixel (0, 200, 220) scores 200, while white or grey (255, 255, 255) scores 0, so the
    // white line never reads as cyan.
    return std::min (c.getGreen(), c.getBlue()) - c.getRed();
}

int mostCyanNear (const juce::Image& image, float x, float y)
{
    // -255 is the lowest score a pixel can have, with green or blue at 0 and red at 255.
    int most = -255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            most = std::max (most, cyanness (image.getPixelAt (static_cast<int> (std::floor (x)) + dx,
                                                               static_cast<int> (std::floor (y)) + dy)));
    // The best score in the 3 by 3 block around the point, so a ring outline one pixel off still
    // counts.
    return most;
}

void setAngle (TessaluneAudioProcessor& processor, float degrees)
{
    // The parameter must hold exactly the angle asked for, so a clamped or snapped value shows up
    // here instead of as a wrong line.
    setParameter (processor, ParameterIDs::angle, degrees);
    ASSERT_FLOAT_EQ (rawParameter (processor, ParameterIDs::angle), degrees);
}

// The part of the window that the line and the ring can reach, with a margin.
const juce::Rectangle<int> displayArea { 170, 100, 460, 250 };

constexpr int lineChange = 90;   // a pixel the white line crosses gets at least this much brighter
constexpr int noChange = 12;     // a pixel the line stays clear of hardly changes at all
constexpr int ringCyan = 120;    // the ring's outline
// Half of ringCyan, so the skin and the white line score well below the ring and a stray cyan
// pixel still stands out.
constexpr int skinCyanLimit = 60; // nothing else in the display reads this cyan
} // namespace

TEST (EditorPaint, LineEndsFollowTheAngle)
{
    struct Case
    {
        // An angle in degrees and the two expected ends of the line, in window pixels.
        float a, x1, y1, x2, y2;
    };

    // The centre, 399.625 by 223.75, is the midpoint of every pair of ends. At 45 degrees each end
    // lies halfway, in both x and y, between the 0 and 90 degree ends: 295.6875 is halfway from
    // 191.75 to 399.625. The first end follows the angle, so 180 degrees swaps the 0 degree ends.
    const Case cases[] = {
        { 0.0f, 191.75f, 223.75f, 607.5f, 223.75f },      { 45.0f, 295.6875f, 174.5f, 503.5625f, 273.0f },
        { 90.0f, 399.625f, 125.25f, 399.625f, 322.25f },  { 135.0f, 503.5625f, 174.5f, 295.6875f, 273.0f },
        { 180.0f, 607.5f, 223.75f, 191.75f, 223.75f },    { 225.0f, 503.5625f, 273.0f, 295.6875f, 174.5f },
        { 270.0f, 399.625f, 322.25f, 399.625f, 125.25f }, { 315.0f, 295.6875f, 273.0f, 503.5625f, 174.5f },
        { 360.0f, 191.75f, 223.75f, 607.5f, 223.75f },
    };

    OpenEditor open;
    // Mid-pass the ring sits on the centre whatever the angle, clear of the probes below.
    EditorFixtures::playFrames (open.processor, EditorFixtures::framesPerPass / 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "angle " << c.a);

        setAngle (open.processor, c.a);
        const auto withLine = render (*open.editor);

        // The same window with the line turned a quarter away from every probe.
        setAngle (open.processor, std::fmod (c.a + 90.0f, 360.0f));
        const auto elsewhere = render (*open.editor);

        const juce::Point<float> ends[] = { { c.x1, c.y1 }, { c.x2, c.y2 } };
        const juce::Point<float> centre { 399.625f, 223.75f };

        for (const auto& end : ends)
        {
            SCOPED_TRACE (testing::Message() << "end " << end.x << ", " << end.y);
            // The unit vector from the centre through the end, used to step along the line.
            const auto outwards = (end - centre) / end.getDistanceFrom (centre);

            // Two points on the line must change strongly, halfway along it and 2 pixels inside
            // its end, while a point 4 pixels past the end must barely change, so the line stops
            // at the expected end.
            const auto halfway = (end + centre) * 0.5f;
            const auto inside = end - outwards * 2.0f;
            const auto beyond = end + outwards * 4.0f;

            EXPECT_GE (largestChangeNear (withLine, elsewhere, halfway.x, halfway.y), lineChange);
            EXPECT_GE (largestChangeNear (withLine, elsewhere, inside.x, inside.y), lineChange);
            EXPECT_LE (largestChangeNear (withLine, elsewhere, beyond.x, beyond.y), noChange);
        }
    }
}

TEST (EditorPaint, RingTravelsAlongTheLineWithThePass)
{
    struct Case
    {
        // An angle, a phase in the pass, and the expected ring bounds: top-left corner, width and
        // height.
        float a, f, x, y, width, height;
    };

    // The ring's centre is the top-left corner plus half its size. At 0 degrees and phase 0.25 it
    // is 286.9375 + 8.75 = 295.6875, halfway from the line's start at 191.75 to the centre at
    // 399.625. Its diameter grows from 0 at either end of the pass to 35 at mid-pass. At 180
    // degrees, 494.8125 + 8.75 = 503.5625 is halfway from the far end at 607.5 to the centre.
    const Case cases[] = {
        { 0.0f, 0.0f, 191.75f, 223.75f, 0.0f, 0.0f },     { 0.0f, 0.25f, 286.9375f, 215.0f, 17.5f, 17.5f },
        { 0.0f, 0.5f, 382.125f, 206.25f, 35.0f, 35.0f },  { 0.0f, 0.75f, 494.8125f, 215.0f, 17.5f, 17.5f },
        { 45.0f, 0.25f, 338.90625f, 190.375f, 17.5f, 17.5f }, { 90.0f, 0.5f, 382.125f, 206.25f, 35.0f, 35.0f },
        { 180.0f, 0.25f, 494.8125f, 215.0f, 17.5f, 17.5f },
        { 0.0f, 1.0f, 607.5f, 223.75f, 0.0f, 0.0f }, // the pass has ended and not yet wrapped
    };

    OpenEditor open;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "angle " << c.a << ", phase " << c.f);

        setAngle (open.processor, c.a);
        // The frame count is rounded to whole frames, and the phase must then equal the table's
        // value exactly.
        EditorFixtures::playFrames (open.processor, juce::roundToInt (c.f * EditorFixtures::framesPerPass));
        ASSERT_FLOAT_EQ (open.processor.getSweepPhase(), c.f);

        const auto image = render (*open.editor);
        const juce::Point<float> centre { c.x + c.width * 0.5f, c.y + c.height * 0.5f };
        const auto radius = c.width * 0.5f;

        // At a pass's ends the ring has no size, so no point on it is probed and only the scan
        // below runs.
        if (radius > 0.0f)
        {
            const juce::Point<float> directions[] = { { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f } };
            for (const auto& direction : directions)
            {
                // Probes the outline to the right of the centre, to the left, below and above.
                const auto onRing = centre + direction * radius;
                EXPECT_GE (mostCyanNear (image, onRing.x, onRing.y), ringCyan)
                    << "no ring at " << onRing.x << ", " << onRing.y;
            }
        }

        // Outside the ring's outline (3 wide, plus a pixel of smoothing) nothing is cyan.
        for (int y = displayArea.getY(); y < displayArea.getBottom(); ++y)
        {
            for (int x = displayArea.getX(); x < displayArea.getRight(); ++x)
            {
                // Measures from the pixel's centre, half a pixel in from its corner.
                const auto distance = centre.getDistanceFrom ({ static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f });
                // A band of 2.5 pixels either side of the radius may be cyan; outside it any pixel
                // scoring skinCyanLimit or more is a failure.
                if (std::abs (distance - radius) > 2.5f && cyanness (image.getPixelAt (x, y)) >= skinCyanLimit)
                {
                    ADD_FAILURE() << "cyan away from the ring at " << x << ", " << y;
                    // Moving y to the bottom and breaking leaves both loops, so only the first
                    // stray pixel is reported.
                    y = displayArea.getBottom();
                    break;
                }
            }
        }
    }
}

TEST (EditorPaint, SkinCoversTheWholeWindowAtEveryScale)
{
    struct Case
    {
        float scale;
        // The lowest alpha any pixel may have at this scale.
        int leastAlpha;
    };

    // 1, 1.5 and 2 draw a copy made for the display. 5 would need more pixels than the skin has and
    // stretches the skin itself, which JUCE smooths into a faint far edge.
    const Case cases[] = { { 1.0f, 0xff }, { 1.5f, 0xff }, { 2.0f, 0xff }, { 5.0f, 0xf0 } };

    OpenEditor open;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "scale " << c.scale);
        const auto image = render (*open.editor, c.scale);

        // The snapshot is the window times the scale, rounded; at 1.5 that is 1200 by 750.
        ASSERT_EQ (image.getWidth(), juce::roundToInt (800.0f * c.scale));
        ASSERT_EQ (image.getHeight(), juce::roundToInt (500.0f * c.scale));

        // Read access to the snapshot's pixels for the coverage count.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int uncovered = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                uncovered += pixels.getPixelColour (x, y).getAlpha() < c.leastAlpha ? 1 : 0;

        // Any pixel under the alpha threshold means the skin left part of the window uncovered.
        EXPECT_EQ (uncovered, 0);
    }
}

TEST (EditorPaint, SkinLooksAsTheFullImageScaledIntoTheWindow)
{
    // Decodes the embedded skin image through JUCE's image cache.
    const auto skin = juce::ImageCache::getFromMemory (TessaluneAssets::Tessalune_Skin_png,
                                                       TessaluneAssets::Tessalune_Skin_pngSize);
    // The skin is four times the window's 800 by 500 in each direction.
    ASSERT_EQ (skin.getWidth(), 3200);
    ASSERT_EQ (skin.getHeight(), 2000);

    OpenEditor open;

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        const auto window = render (*open.editor, scale);

        // The reference: the whole skin stretched to the snapshot's size, drawn into a transparent
        // image.
        juce::Image stretched (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (stretched);
            g.drawImage (skin, stretched.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        // The title band at the top holds no control and no part of the display.
        const auto band = juce::Rectangle<int> (0, 0, 800, 110) * scale;
        double total = 0.0;
        int largest = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
        {
            for (int x = band.getX(); x < band.getRight(); ++x)
            {
                const auto a = window.getPixelAt (x, y);
                const auto b = stretched.getPixelAt (x, y);
                for (const auto difference : { std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                               std::abs (a.getBlue() - b.getBlue()) })
                {
                    total += difference;
                    largest = std::max (largest, difference);
                }
            }
        }

        // The mean over every channel of every band pixel; at scale 1 that is 800 × 110 × 3 =
        // 264000 values.
        const auto meanDifference = total / (3.0 * band.getWidth() * band.getHeight());
        EXPECT_LT (meanDifference, 2.0);
        // Zero decimals give suffixes such as "At1x" and "At2x", so each scale records its own
        // property.
        const auto suffix = "At" + juce::String (scale, 0).toStdString() + "x";
        // Both figures go into the test report with RecordProperty, and the mean is kept to three
        // decimals.
        RecordProperty ("meanDifference" + suffix, juce::String (meanDifference, 3).toStdString());
        RecordProperty ("largestDifference" + suffix, largest);
    }
}

TEST (EditorWindow, ControlsKeepTheirValuesWhenAHostSendsANaN)
{
    TessaluneAudioProcessor processor;
    // Values away from the defaults, so a control snapping back to a default would not match the
    // stored value.
    setParameter (processor, ParameterIDs::speedBpm, 7.0f);
    setParameter (processor, ParameterIDs::mix, 42.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EditorTestAccess access (dynamic_cast<Editor&> (*editor));
    auto& state = processor.getValueTreeState();

    for (const auto& [name, slider, id] : access.sliders())
    {
        {
            ScopedJuceAssertionCounter juceAssertions; // JUCE's range conversion asserts on NaN, as it should
            state.getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }
        // Whatever value the store kept after the NaN, the control must show that same value.
        EXPECT_FLOAT_EQ (static_cast<float> (slider.getValue()), rawParameter (processor, id)) << name;
    }

    {
        ScopedJuceAssertionCounter juceAssertions;
        // Sync is never set in this test; after a NaN is sent to it the button must read on.
        state.getParameter (ParameterIDs::speedSync)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    }
    EXPECT_TRUE (access.speedSyncButton.getToggleState());
}
