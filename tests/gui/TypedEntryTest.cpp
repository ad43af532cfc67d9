#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EditorOnScreen.h"

// Typed entry into the labels, through the real editor: one click on the label opens it, the
// keyboard types, and Return, Escape or a click elsewhere closes it.

using namespace GuiTest;

namespace
{
enum class Ending
{
    returnKey,
    escape,
    clickElsewhere
};

struct Entry
{
    std::optional<juce::String> typed; // none: the editor's opening text is committed as it is
    float after;                       // the parameter's value afterwards
    juce::String shown;                // the label's text afterwards
    Ending ending = Ending::returnKey;
    std::optional<juce::String> labelBefore = {}; // none: the label rests on its name
};

struct LabelTable
{
    const char* label;
    const char* parameterID;
    const char* name;
    float start; // the parameter's value before each entry
    std::vector<Entry> entries;
};

void PrintTo (const LabelTable& table, std::ostream* os)
{
    *os << table.label;
}

const char* endingName (Ending ending)
{
    switch (ending)
    {
        case Ending::returnKey:      return "Return";
        case Ending::escape:         return "Escape";
        case Ending::clickElsewhere: return "a click elsewhere";
    }

    return "";
}

//==============================================================================
LabelTable angleTable()
{
    const juce::String name ("ANGLE");

    return { "angleLabel", "angle", "ANGLE", 100.0f, {
        { "45", 45.0f, "45 deg" },
        { {}, 100.0f, "100 deg" },
        // The label shows the number as typed, with plain zero strictly inside +-0.005 ...
        { "0.004", 0.0f, "0 deg" },
        { "-0.003", 0.0f, "0 deg" },
        { "0.005", 0.0f, "0 deg" },
        { "0.006", 0.0f, "0.006 deg" },
        // ... while the parameter takes whole degrees within 0 to 360.
        { "12.5", 13.0f, "12.5 deg" },
        { "400", 360.0f, "400 deg" },
        { "-10", 0.0f, "-10 deg" },
        { "45 deg", 45.0f, "45 deg" },
        { "-inf", 0.0f, "-inf deg" },
        { "inf", 360.0f, "inf deg" },
        { "abc", 0.0f, "0 deg" },
        { "", 0.0f, "0 deg" },
        { name, 100.0f, name },
        { "angle", 0.0f, "0 deg" },
        { "nan", 100.0f, "100 deg" },
        { "NAN", 100.0f, "100 deg" },
        { "7", 100.0f, name, Ending::escape },
        // Escape takes the label's own text again: here a value from an earlier entry.
        { "7", 13.0f, "12.5 deg", Ending::escape, "12.5 deg" },
        { "90", 90.0f, "90 deg", Ending::clickElsewhere },
    } };
}

LabelTable syncedSpeedTable()
{
    // "1/64 D" is division 2; only a division's exact name is taken.
    return { "speedBpmLabel", "speedBpm", "SPEED", 2.0f, {
        { "1/4", 13.0f, "1/4" },
        { {}, 2.0f, "1/64 D" },
        { "1/4 T", 12.0f, "1/4 T" },
        { "1/64 T", 0.0f, "1/64 T" },
        { "8 BARS", 21.0f, "8 BARS" },
        { "1/4 t", 2.0f, "1/64 D" },
        { " 1/4", 2.0f, "1/64 D" },
        { "1/4 ", 2.0f, "1/64 D" },
        { "8 bars", 2.0f, "1/64 D" },
        { "13", 2.0f, "1/64 D" },
        { "SPEED", 2.0f, "1/64 D" },
        { "abc", 2.0f, "1/64 D" },
        { "", 2.0f, "1/64 D" },
        { "nan", 2.0f, "1/64 D" },
        { "1/4", 2.0f, "1/64 D", Ending::escape },
        { "1/2", 13.0f, "1/4", Ending::escape, "1/4" },
        { "1/2", 16.0f, "1/2", Ending::clickElsewhere },
    } };
}

LabelTable freeSpeedTable()
{
    // 200 to 10000 ms in whole milliseconds; the label shows the length as typed.
    return { "speedFreeLabel", "speedFree", "SPEED", 3000.0f, {
        { "2.5 s", 2500.0f, "2.50 s" },
        { {}, 3000.0f, "3.00 s" },
        { "1.5 s", 1500.0f, "1.50 s" },
        { "2.5", 200.0f, "2.50 ms" },
        { "2.5s", 200.0f, "2.50 ms" },
        { "2.5 S", 200.0f, "2.50 ms" },
        { "500", 500.0f, "500.00 ms" },
        { "750 ms", 750.0f, "750.00 ms" },
        { "999.999", 1000.0f, "1000.00 ms" },
        { "20000", 10000.0f, "20.00 s" },
        { "-inf", 200.0f, "-inf ms" },
        { "inf", 10000.0f, "inf s" },
        { "abc", 200.0f, "0 ms" },
        { "", 200.0f, "0 ms" },
        { "SPEED", 3000.0f, "SPEED" },
        { "speed", 200.0f, "0 ms" },
        { "nan", 3000.0f, "3.00 s" },
        { "NaN s", 3000.0f, "3.00 s" },
        { "500", 3000.0f, "SPEED", Ending::escape },
        { "500", 2500.0f, "2.50 s", Ending::escape, "2.50 s" },
        { "750", 750.0f, "750.00 ms", Ending::clickElsewhere },
    } };
}

/** Vol, pitch and verb: 0 to 100 % in steps of 0.01. After every committed entry the label shows
    the knob's name. */
LabelTable percentKnobTable (const char* label, const char* parameterID, const char* nameText)
{
    const juce::String name (nameText);

    return { label, parameterID, nameText, 20.0f, {
        { "75", 75.0f, name },
        { {}, 20.0f, name },
        { "33 %", 33.0f, name },
        { "  42", 42.0f, name },
        { "3.456", 3.46f, name },
        { "150", 100.0f, name },
        { "-20", 0.0f, name },
        { "inf", 100.0f, name },
        { "-inf", 0.0f, name },
        { "", 0.0f, name },
        { "abc", 0.0f, name },
        { name.toLowerCase(), 0.0f, name },
        { name, 20.0f, name },
        { "nan", 20.0f, name },
        { "NaN", 20.0f, name },
        { "75", 20.0f, name, Ending::escape },
        { "75", 75.0f, name, Ending::clickElsewhere },
    } };
}

/** Input and output: -12 to 12 dB in steps of 0.01. */
LabelTable gainSliderTable (const char* label, const char* parameterID, const char* nameText)
{
    const juce::String name (nameText);

    return { label, parameterID, nameText, 5.0f, {
        { "+3 dB", 3.0f, name },
        { {}, 5.0f, name },
        { "-6", -6.0f, name },
        { "3.5dB", 3.5f, name },
        { " 1e1", 10.0f, name },
        { "3.456", 3.46f, name },
        { "0,5", 0.0f, name },
        { "20", 12.0f, name },
        { "-100", -12.0f, name },
        { "inf", 12.0f, name },
        { "-inf", -12.0f, name },
        { "", 0.0f, name },
        { "abc", 0.0f, name },
        { name.toLowerCase(), 0.0f, name },
        { name, 5.0f, name },
        { "nan", 5.0f, name },
        { "-NaN", 5.0f, name },
        { "1", 5.0f, name, Ending::escape },
        { "-3", -3.0f, name, Ending::clickElsewhere },
    } };
}

LabelTable mixTable()
{
    const juce::String name ("MIX");

    return { "mixLabel", "mix", "MIX", 30.0f, {
        { "50", 50.0f, name },
        { {}, 30.0f, name },
        { "0.5", 0.5f, name },
        { "50 %", 50.0f, name },
        { "150", 100.0f, name },
        { "inf", 100.0f, name },
        { "-inf", 0.0f, name },
        { "", 0.0f, name },
        { "abc", 0.0f, name },
        { "mix", 0.0f, name },
        { name, 30.0f, name },
        { "nan", 30.0f, name },
        { "80", 30.0f, name, Ending::escape },
        { "80", 80.0f, name, Ending::clickElsewhere },
    } };
}

class TypedEntry : public ::testing::TestWithParam<LabelTable>
{
};
} // namespace

//==============================================================================
TEST_P (TypedEntry, SetsTheParameterAndShowsTheLabelsText)
{
    const auto& table = GetParam();
    const juce::String parameterID (table.parameterID);

    EditorOnScreen screen (EditorOnScreen::showing (table.label, { { parameterID, table.start } }));
    ASSERT_TRUE (screen.window.show());

    auto& processor = screen.open.processor;
    auto& label = screen.access.labelNamed (table.label);
    const auto parameterIndex = processor.getValueTreeState().getParameter (parameterID)->getParameterIndex();

    for (const auto& entry : table.entries)
    {
        SCOPED_TRACE (testing::Message() << (entry.typed ? "\"" + *entry.typed + "\"" : juce::String ("nothing"))
                                         << " typed, then " << endingName (entry.ending)
                                         << (entry.labelBefore ? " over \"" + *entry.labelBefore + "\"" : juce::String()));

        // Each entry starts from the same value, with the label at rest (or as the entry says).
        setParameter (processor, parameterID, table.start);
        label.setText (entry.labelBefore.value_or (table.name), juce::dontSendNotification);
        GestureCounter gestures (processor);

        Mouse::clickOn (label);
        ASSERT_TRUE (pumpUntil ([&] { return label.isBeingEdited() && label.getCurrentTextEditor()->hasKeyboardFocus (false); }));
        auto* editor = label.getCurrentTextEditor();

        if (entry.typed)
        {
            // The opening text is all selected: the first key replaces it.
            if (entry.typed->isEmpty())
                Keyboard::tap ("BackSpace");
            else
                Keyboard::type (*entry.typed);

            ASSERT_TRUE (pumpUntil ([&] { return editor->getText() == *entry.typed; })) << "editor holds " << editor->getText();
        }

        switch (entry.ending)
        {
            case Ending::returnKey: Keyboard::tap ("Return"); break;
            case Ending::escape:    Keyboard::tap ("Escape"); break;
            case Ending::clickElsewhere:
                Mouse::moveTo (*screen.open.editor, { 400, 40 });
                Mouse::press();
                Mouse::release();
                break;
        }

        ASSERT_TRUE (pumpUntil ([&] { return ! label.isBeingEdited(); }));

        EXPECT_FLOAT_EQ (rawParameter (processor, parameterID), entry.after);
        EXPECT_EQ (label.getText(), entry.shown);
        // A typed value reaches the host as a single change, outside any gesture.
        EXPECT_EQ (gestures.begins (parameterIndex), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Labels, TypedEntry,
                          ::testing::Values (angleTable(), syncedSpeedTable(), freeSpeedTable(),
                                             percentKnobTable ("volLabel", "vol", "VOL"),
                                             percentKnobTable ("pitchLabel", "pitch", "PITCH"),
                                             percentKnobTable ("verbLabel", "verb", "VERB"),
                                             gainSliderTable ("inputLabel", "input", "IN"), mixTable(),
                                             gainSliderTable ("outputLabel", "output", "OUT")),
                          [] (const ::testing::TestParamInfo<LabelTable>& paramInfo) { return std::string (paramInfo.param.label); });
