#include "TessaluneAudioProcessorEditor.h"

#include <TessaluneAssets.h>

using Editor = TessaluneAudioProcessorEditor;

namespace
{
/** Opaque cyan of the sliders' value tracks. */
juce::Colour accentColour() { return juce::Colour::fromString ("FF00D1FF"); }

/** The grey of the slider track, the tick outline and the toggle's text when off. */
juce::Colour greyColour() { return juce::Colour::fromString ("FF8a8a8a"); }

/** Both knob styles: a white thumb, and arcs that are there but never show. */
void setKnobColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);
}
} // namespace

//==============================================================================
Editor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel()
{
    setKnobColours (*this);
}

void Editor::LargeRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle,
                                                             float rotaryEndAngle, juce::Slider& slider)
{
    // Disc and ring sit at (1, 1) of the component, not of the area passed in.
    const juce::Rectangle<float> discBounds (1.0f, 1.0f, (float) (width - 2), (float) (height - 2));

    g.setColour (juce::Colours::black);
    g.fillEllipse (discBounds);

    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    const auto lineW = juce::jmin (radius * 0.5f, 8.0f);
    const auto arcRadius = radius - lineW * 0.5f;
    const auto toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                                 rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (outline);
    g.strokePath (backgroundArc, stroke);

    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                                rotaryStartAngle, toAngle, true);
        g.setColour (fill);
        g.strokePath (valueArc, stroke);
    }

    const auto thumbWidth = lineW * 2.0f;
    const juce::Point<float> thumbCentre (
        bounds.getCentreX() + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
        bounds.getCentreY() + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (thumbWidth, thumbWidth).withCentre (thumbCentre));

    g.setColour (juce::Colours::white);
    g.drawEllipse (discBounds, 1.0f);
}

juce::Slider::SliderLayout Editor::LargeRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel()
{
    setKnobColours (*this);
}

void Editor::SmallRotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float rotaryStartAngle,
                                                             float rotaryEndAngle, juce::Slider&)
{
    // The needle's length comes from whole half-sizes (18 on a 37-pixel knob) while it turns about
    // the true centre (18.5): this is what the knobs have always looked like.
    const auto half = (double) juce::jmin (width / 2, height / 2);
    const auto length = (float) (half * (double) 0.8f);
    const auto toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path needle;
    needle.addRoundedRectangle (-(0.1f * length) * 0.5f, (float) (-(double) length - 2.8), 0.1f * length,
                                0.95f * length, 0.2f, 0.2f, true, true, true, true);
    needle.applyTransform (juce::AffineTransform::rotation (toAngle).translated ((float) x + (float) width * 0.5f,
                                                                                 (float) y + (float) height * 0.5f));

    g.setColour (juce::Colours::white);
    g.fillPath (needle);

    g.setColour (juce::Colours::white);
    g.drawEllipse (1.0f, 1.0f, (float) (width - 2), (float) (height - 2), 1.0f);
}

juce::Slider::SliderLayout Editor::SmallRotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, juce::Colours::white);
    setColour (juce::Slider::backgroundColourId, greyColour());
}

void Editor::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The linear drawing of LookAndFeel_V4 with a fixed 2-pixel track, a cyan value track and the
    // 15-pixel thumb of getSliderThumbRadius.
    constexpr auto trackWidth = 2.0f;

    if (slider.isBar())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (slider.isHorizontal()
                        ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f)
                        : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f,
                                                  (float) y + ((float) height - sliderPos)));

        drawLinearSliderOutline (g, x, y, width, height, style, slider);
        return;
    }

    const auto horizontal = slider.isHorizontal();
    const auto isTwoVal = style == juce::Slider::TwoValueVertical || style == juce::Slider::TwoValueHorizontal;
    const auto isThreeVal = style == juce::Slider::ThreeValueVertical || style == juce::Slider::ThreeValueHorizontal;
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const juce::Point<float> startPoint (horizontal ? (float) x : (float) x + (float) width * 0.5f,
                                         horizontal ? (float) y + (float) height * 0.5f : (float) (height + y));
    const juce::Point<float> endPoint (horizontal ? (float) (width + x) : startPoint.x,
                                       horizontal ? startPoint.y : (float) y);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (backgroundTrack, stroke);

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    if (isTwoVal || isThreeVal)
    {
        minPoint = { horizontal ? minSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : minSliderPos };

        if (isThreeVal)
            thumbPoint = { horizontal ? sliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : sliderPos };

        maxPoint = { horizontal ? maxSliderPos : (float) width * 0.5f, horizontal ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        minPoint = startPoint;
        maxPoint = { horizontal ? sliderPos : (float) x + (float) width * 0.5f,
                     horizontal ? (float) y + (float) height * 0.5f : sliderPos };
    }

    const auto thumbSize = (float) getSliderThumbRadius (slider);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (accentColour());
    g.strokePath (valueTrack, stroke);

    if (! isTwoVal)
    {
        const auto thumbCentre = isThreeVal ? thumbPoint : maxPoint;
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillEllipse (thumbCentre.x - thumbSize * 0.5f, thumbCentre.y - thumbSize * 0.5f, thumbSize, thumbSize);
    }

    if (isTwoVal || isThreeVal)
    {
        const auto sr = juce::jmin (trackWidth, (horizontal ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (juce::Slider::thumbColourId);

        if (horizontal)
        {
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, pointerColour, 2);
            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, pointerColour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f),
                         minSliderPos - trackWidth, trackWidth * 2.0f, pointerColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f),
                         maxSliderPos - sr, trackWidth * 2.0f, pointerColour, 3);
        }
    }
}

int Editor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&) { return 15; }

juce::Slider::SliderLayout Editor::HorizontalSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
Editor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
{
    setColour (juce::ToggleButton::tickColourId, juce::Colours::white);
    setColour (juce::ToggleButton::tickDisabledColourId, greyColour());
    setColour (juce::ToggleButton::textColourId, juce::Colours::white);
}

void Editor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto tickWidth = juce::jmin ((float) button.getHeight() * 0.75f, 15.0f) * 1.1f;
    const auto enabled = button.isEnabled();

    drawTickBox (g, button, 0.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), enabled, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // drawTickBox has just stored the text colour for this toggle state.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        TessaluneAssets::DMSansRegular_ttf, (size_t) TessaluneAssets::DMSansRegular_ttfSize);
    juce::Font font { juce::FontOptions { typeface } };
    font.setHeight (14.0f);
    g.setFont (font);

    // Only the text dims: the tick box is already drawn at full opacity.
    if (! enabled)
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), 15, -3, button.getWidth(), button.getHeight(),
                      juce::Justification::centredLeft, 1, 0.0f);
}

void Editor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                                 float, float, bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> tickBounds (x, y, 10.0f, 10.0f);

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (tickBounds, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (tickBounds);
    }

    // The text follows the tick: drawToggleButton reads this colour right after the tick box.
    setColour (juce::ToggleButton::textColourId, ticked ? juce::Colours::white : greyColour());
}

//==============================================================================
Editor::ValueLabelLookAndFeel::ValueLabelLookAndFeel()
{
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentWhite);
}

void Editor::ValueLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                              juce::TextEditor& textEditor)
{
    // A label opens a fresh, top-left-justified editor each time; centre it on its first paint.
    if (textEditor.getJustificationType() != juce::Justification::centred)
        textEditor.setJustification (juce::Justification::centred);

    if (dynamic_cast<juce::AlertWindow*> (textEditor.getParentComponent()) != nullptr)
    {
        g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
        g.fillRect (0, 0, width, height);
    }
    else
    {
        LookAndFeel_V2::fillTextEditorBackground (g, width, height, textEditor);
    }
}

void Editor::ValueLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
