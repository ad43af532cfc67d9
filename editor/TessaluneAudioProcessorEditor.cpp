#include "TessaluneAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <TessaluneAssets.h>

#include "EditorLayout.h"
#include "processor/Parameters.h"
#include "processor/TempoDivisions.h"
#include "processor/TessaluneAudioProcessor.h"

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

/** Shows the synced speed pair when "speedSync" is on and the free pair otherwise. The raw value of
    the switch is 0 or 1; anything up to 0.5 counts as off. */
void showSpeedPairFor (float rawSpeedSync, juce::Slider& speedBpmKnob, juce::Slider& speedFreeKnob,
                       juce::Label& speedBpmLabel, juce::Label& speedFreeLabel)
{
    const auto synced = rawSpeedSync > 0.5f;
    speedBpmKnob.setVisible (synced);
    speedFreeKnob.setVisible (! synced);
    speedBpmLabel.setVisible (synced);
    speedFreeLabel.setVisible (! synced);
}

//==============================================================================
// Value texts. Numbers show with two decimals, except the angle, whose whole degrees need none.
// A value close enough to zero that two decimals would show "0.00" or "-0.00" reads as a plain
// zero, except on the mix.

bool countsAsZero (float value)
{
    const auto v = static_cast<double> (value);
    return v > -0.005 && v < 0.005;
}

juce::String twoDecimals (float value)
{
    return juce::String (static_cast<double> (value), 2, false);
}

/** Degrees as typed or set: a whole number has no decimal point, a fraction keeps its digits. */
juce::String angleEditorText (float degrees)
{
    return juce::String (static_cast<double> (degrees), 0, false);
}

juce::String angleValueText (float degrees)
{
    return (countsAsZero (degrees) ? juce::String ("0") : angleEditorText (degrees)) + " deg";
}

juce::String percentText (float percent)
{
    return (countsAsZero (percent) ? juce::String ("0") : twoDecimals (percent)) + " %";
}

/** The mix keeps its two decimals all the way down to fully dry. */
juce::String mixPercentText (float percent)
{
    return twoDecimals (percent) + " %";
}

juce::String decibelText (float decibels)
{
    return (countsAsZero (decibels) ? juce::String ("0") : twoDecimals (decibels)) + " dB";
}

/** The label's editor opens on its value, all selected, so that the first key typed replaces it. */
void startEditorWith (juce::Label& label, const juce::String& text)
{
    if (auto* editor = label.getCurrentTextEditor())
    {
        editor->setText (text, true);
        editor->setHighlightedRegion ({ 0, text.length() });
    }
}

//==============================================================================
// The skin is a 3200x2000 image shown at 800x500, redrawn with the whole window every 8 ms.
// Resampling it on every paint would cost several milliseconds, so the window draws a copy made
// once at its physical pixel size instead, pixel for pixel. The copies live in JUCE's image cache
// beside the decoded skin: shared by every editor, and dropped by the cache once no window has
// drawn them for a while.

/** For each target pixel along one axis, the source pixels its footprint covers and how much of
    each: the first source index, then one weight per source pixel, summing to 1. */
struct Footprint
{
    int first = 0;
    std::vector<float> weights;
};

std::vector<Footprint> footprints (int sourceSize, int targetSize)
{
    const auto step = static_cast<double> (sourceSize) / static_cast<double> (targetSize);
    std::vector<Footprint> result (static_cast<size_t> (targetSize));

    for (int i = 0; i < targetSize; ++i)
    {
        const auto start = i * step;
        const auto end = (i + 1) * step;
        auto& footprint = result[static_cast<size_t> (i)];
        footprint.first = static_cast<int> (start);

        for (auto j = footprint.first; j < sourceSize && j < end; ++j)
            footprint.weights.push_back (static_cast<float> ((std::min (end, j + 1.0) - std::max (start, static_cast<double> (j))) / step));
    }

    return result;
}

/** An ARGB image shrunk by averaging over each target pixel's footprint in the source, so that
    every source pixel contributes: no aliasing of the stars, and whole edges. Works on the
    premultiplied channels, which average without dark fringes. */
juce::Image areaAveraged (const juce::Image& source, int width, int height)
{
    jassert (source.getFormat() == juce::Image::ARGB && width <= source.getWidth() && height <= source.getHeight());

    const auto columns = footprints (source.getWidth(), width);
    const auto rows = footprints (source.getHeight(), height);

    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    const auto channels = static_cast<size_t> (width) * 4;
    std::vector<float> reducedRow (channels), sum (channels);

    for (int y = 0; y < height; ++y)
    {
        std::fill (sum.begin(), sum.end(), 0.0f);
        const auto& rowFootprint = rows[static_cast<size_t> (y)];

        for (size_t k = 0; k < rowFootprint.weights.size(); ++k)
        {
            const auto* line = in.getLinePointer (rowFootprint.first + static_cast<int> (k));

            for (size_t x = 0; x < columns.size(); ++x)
            {
                float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
                const auto& columnFootprint = columns[x];

                for (size_t i = 0; i < columnFootprint.weights.size(); ++i)
                {
                    const auto column = columnFootprint.first + static_cast<int> (i);
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (line + column * in.pixelStride);
                    const auto w = columnFootprint.weights[i];
                    a += w * p->getAlpha();
                    r += w * p->getRed();
                    g += w * p->getGreen();
                    b += w * p->getBlue();
                }

                reducedRow[4 * x] = a;
                reducedRow[4 * x + 1] = r;
                reducedRow[4 * x + 2] = g;
                reducedRow[4 * x + 3] = b;
            }

            const auto w = rowFootprint.weights[k];
            for (size_t i = 0; i < channels; ++i)
                sum[i] += w * reducedRow[i];
        }

        const auto toByte = [] (float v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v))); };
        auto* target = out.getLinePointer (y);

        for (size_t x = 0; x < columns.size(); ++x)
            reinterpret_cast<juce::PixelARGB*> (target + static_cast<int> (x) * out.pixelStride)
                ->setARGB (toByte (sum[4 * x]), toByte (sum[4 * x + 1]), toByte (sum[4 * x + 2]), toByte (sum[4 * x + 3]));
    }

    return result;
}

bool isOpaque (const juce::Image& image)
{
    if (! image.hasAlphaChannel())
        return true;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getAlpha() != 0xff)
                return false;

    return true;
}

/** The skin shrunk to width x height. An opaque result is stored without alpha, which halves the
    cost of drawing it. */
juce::Image scaledSkin (const juce::Image& skin, int width, int height)
{
    const auto image = areaAveraged (skin.convertedToFormat (juce::Image::ARGB), width, height);
    return isOpaque (image) ? image.convertedToFormat (juce::Image::RGB) : image;
}

/** The cached copy of the skin for a window of the given size drawn at the given physical scale,
    or an invalid image when no sensible copy exists (a degenerate scale, or one that would need
    more pixels than the skin has). */
juce::Image getSkinCopy (const juce::Image& skin, juce::Rectangle<int> area, float physicalScale)
{
    if (! std::isfinite (physicalScale) || physicalScale <= 0.0f)
        return {};

    const auto width = juce::roundToInt (static_cast<float> (area.getWidth()) * physicalScale);
    const auto height = juce::roundToInt (static_cast<float> (area.getHeight()) * physicalScale);

    if (width <= 0 || height <= 0 || width > skin.getWidth() || height > skin.getHeight())
        return {};

    const auto key = (juce::String ("Tessalune skin ") + juce::String (width) + "x" + juce::String (height)).hashCode64();

    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    auto copy = scaledSkin (skin, width, height);
    juce::ImageCache::addImageToCache (copy, key);
    return copy;
}

void drawSkin (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto skin = juce::ImageCache::getFromMemory (TessaluneAssets::Tessalune_Skin_png,
                                                       TessaluneAssets::Tessalune_Skin_pngSize);
    if (! skin.isValid())
        return;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (const auto copy = getSkinCopy (skin, area, physicalScale); copy.isValid())
    {
        // Undoing the context's scale leaves the copy's pixels on whole device pixels, which the
        // renderer copies instead of resampling.
        g.drawImageTransformed (copy, juce::AffineTransform::scale (1.0f / physicalScale)
                                          .translated (area.getPosition().toFloat()));
        return;
    }

    g.drawImage (skin, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
struct AngleLine
{
    float x1, y1, x2, y2; // the first end travels round the rhombus; the second mirrors it
};

/** The line for an angle in degrees. The first end moves linearly along the rhombus's edges,
    reaching its corners at 0 (left), 90 (top), 180 (right) and 270 (bottom) degrees. */
AngleLine lineForAngle (float a)
{
    using namespace EditorLayout::Display;

    AngleLine line {};

    if (a < 180.0f)
    {
        const auto t = a / 180.0f * horizontalSpan;
        line.x1 = leftX + t;
        line.x2 = rightX - t;
    }
    else
    {
        const auto t = (a - 180.0f) / 180.0f * horizontalSpan;
        line.x1 = rightX - t;
        line.x2 = leftX + t;
    }

    if (a < 90.0f)
    {
        const auto u = a / 90.0f * verticalHalfSpan;
        line.y1 = middleY - u;
        line.y2 = middleY + u;
    }
    else if (a < 180.0f)
    {
        const auto u = (a - 90.0f) / 90.0f * verticalHalfSpan;
        line.y1 = topY + u;
        line.y2 = bottomY - u;
    }
    else if (a < 270.0f)
    {
        const auto u = (a - 180.0f) / 90.0f * verticalHalfSpan;
        line.y1 = middleY + u;
        line.y2 = middleY - u;
    }
    else
    {
        const auto u = (a - 270.0f) / 90.0f * verticalHalfSpan;
        line.y1 = bottomY - u;
        line.y2 = topY + u;
    }

    return line;
}

/** The ring at phase f of a pass: it travels from the line's first end to its second, growing
    from nothing to its largest size at mid-pass and shrinking again. */
juce::Rectangle<float> ringForPhase (const AngleLine& line, float f)
{
    using namespace EditorLayout::Display;

    const auto d = f < 0.5f ? (f + f) * largestRingDiameter
                            : largestRingDiameter - ((f - 0.5f) + (f - 0.5f)) * largestRingDiameter;
    const auto cx = (line.x2 - line.x1) * f + line.x1;
    const auto cy = (line.y2 - line.y1) * f + line.y1;

    return { cx - d * 0.5f, cy - d * 0.5f, d, d };
}
} // namespace

//==============================================================================
TessaluneAudioProcessorEditor::TessaluneAudioProcessorEditor (TessaluneAudioProcessor& processorToEdit,
                                                              juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (processorToEdit), valueTreeState (state), audioProcessor (processorToEdit)
{
    initializeControls();
    setSize (EditorLayout::width, EditorLayout::height);

    repaintTimer = std::make_unique<RepaintTimer> (*this);
    repaintTimer->startTimer (EditorLayout::repaintIntervalMs);
}

TessaluneAudioProcessorEditor::~TessaluneAudioProcessorEditor()
{
    // A window closed in the middle of a drag: the slider reports the end of the drag only as it is
    // destroyed, after its attachment, so the host would never hear the end of the change gesture
    // that the attachment began.
    const std::pair<juce::Slider*, const juce::String*> boundSliders[] = {
        { &inputSlider, &ParameterIDs::input },       { &mixSlider, &ParameterIDs::mix },
        { &outputSlider, &ParameterIDs::output },     { &angleKnob, &ParameterIDs::angle },
        { &speedBpmKnob, &ParameterIDs::speedBpm },   { &speedFreeKnob, &ParameterIDs::speedFree },
        { &volKnob, &ParameterIDs::vol },             { &pitchKnob, &ParameterIDs::pitch },
        { &verbKnob, &ParameterIDs::verb },
    };

    for (const auto& [slider, id] : boundSliders)
        if (slider->getThumbBeingDragged() >= 0)
            if (auto* parameter = valueTreeState.getParameter (*id))
                parameter->endChangeGesture();

    // The labels go before the knobs and sliders they belong to, and that late end of a drag
    // would reach a destroyed label through the slider's callback; a label destroyed while it is
    // being edited may still commit its text. Nothing may reach the editor's callbacks from here on.
    for (auto* slider : { &inputSlider, &mixSlider, &outputSlider, &angleKnob, &speedBpmKnob, &speedFreeKnob,
                          &volKnob, &pitchKnob, &verbKnob })
    {
        slider->onDragStart = nullptr;
        slider->onValueChange = nullptr;
        slider->onDragEnd = nullptr;
    }

    for (auto* label : { &inputLabel, &mixLabel, &outputLabel, &angleLabel, &speedBpmLabel, &speedFreeLabel,
                         &volLabel, &pitchLabel, &verbLabel })
    {
        label->onEditorShow = nullptr;
        label->onEditorHide = nullptr;
        label->onTextChange = nullptr;
    }

    speedSyncButton.onStateChange = nullptr;

    // The look-and-feels are destroyed before the controls that use them.
    inputSlider.setLookAndFeel (nullptr);
    inputLabel.setLookAndFeel (nullptr);
    mixSlider.setLookAndFeel (nullptr);
    mixLabel.setLookAndFeel (nullptr);
    outputSlider.setLookAndFeel (nullptr);
    outputLabel.setLookAndFeel (nullptr);
    angleKnob.setLookAndFeel (nullptr);
    angleLabel.setLookAndFeel (nullptr);
    speedBpmKnob.setLookAndFeel (nullptr);
    speedBpmLabel.setLookAndFeel (nullptr);
    speedFreeKnob.setLookAndFeel (nullptr);
    speedFreeLabel.setLookAndFeel (nullptr);
    speedSyncButton.setLookAndFeel (nullptr);
    volKnob.setLookAndFeel (nullptr);
    volLabel.setLookAndFeel (nullptr);
    pitchKnob.setLookAndFeel (nullptr);
    pitchLabel.setLookAndFeel (nullptr);
    verbKnob.setLookAndFeel (nullptr);
    verbLabel.setLookAndFeel (nullptr);
}

//==============================================================================
void TessaluneAudioProcessorEditor::paint (juce::Graphics& g)
{
    drawSkin (g, getLocalBounds());

    const auto angle = valueTreeState.getRawParameterValue (ParameterIDs::angle)->load();
    const auto line = lineForAngle (angle);

    g.setColour (juce::Colours::white);
    g.drawLine (line.x1, line.y1, line.x2, line.y2, EditorLayout::Display::lineThickness);

    const auto ring = ringForPhase (line, audioProcessor.getSweepPhase());

    g.setColour (juce::Colour::fromString (EditorLayout::Display::ringColourText));
    g.drawEllipse (ring.getX(), ring.getY(), ring.getWidth(), ring.getHeight(), EditorLayout::Display::ringThickness);
}

void TessaluneAudioProcessorEditor::resized()
{
    angleKnob.setBounds (EditorLayout::angleKnob);
    angleLabel.setBounds (EditorLayout::angleLabel);
    speedBpmKnob.setBounds (EditorLayout::speedKnob);
    speedBpmLabel.setBounds (EditorLayout::speedLabel);
    speedFreeKnob.setBounds (EditorLayout::speedKnob);
    speedFreeLabel.setBounds (EditorLayout::speedLabel);
    speedSyncButton.setBounds (EditorLayout::speedSyncButton);
    volKnob.setBounds (EditorLayout::volKnob);
    volLabel.setBounds (EditorLayout::volLabel);
    pitchKnob.setBounds (EditorLayout::pitchKnob);
    pitchLabel.setBounds (EditorLayout::pitchLabel);
    verbKnob.setBounds (EditorLayout::verbKnob);
    verbLabel.setBounds (EditorLayout::verbLabel);
    inputSlider.setBounds (EditorLayout::inputSlider);
    inputLabel.setBounds (EditorLayout::inputLabel);
    mixSlider.setBounds (EditorLayout::mixSlider);
    mixLabel.setBounds (EditorLayout::mixLabel);
    outputSlider.setBounds (EditorLayout::outputSlider);
    outputLabel.setBounds (EditorLayout::outputLabel);
}

//==============================================================================
void TessaluneAudioProcessorEditor::initializeControls()
{
    // Made once per loaded library and shared by every editor of every instance; each use keeps
    // its own typeface.
    static const juce::Typeface::Ptr smallKnobLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (TessaluneAssets::DMSansRegular_ttf, TessaluneAssets::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr sliderLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (TessaluneAssets::DMSansRegular_ttf, TessaluneAssets::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr largeKnobLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (TessaluneAssets::DMSansBold_ttf, TessaluneAssets::DMSansBold_ttfSize);

    const auto smallKnobLabelFont = juce::Font (juce::FontOptions (smallKnobLabelTypeface))
                                        .withHeight (EditorLayout::smallKnobLabelFontHeight);
    const auto sliderLabelFont = juce::Font (juce::FontOptions (sliderLabelTypeface))
                                     .withHeight (EditorLayout::sliderLabelFontHeight);
    const auto largeKnobLabelFont = juce::Font (juce::FontOptions (largeKnobLabelTypeface))
                                        .withHeight (EditorLayout::largeKnobLabelFontHeight);

    const auto setUpKnob = [this] (juce::Slider& knob, juce::LookAndFeel& knobLookAndFeel)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setLookAndFeel (&knobLookAndFeel);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, EditorLayout::textBoxWidth, EditorLayout::textBoxHeight);
        knob.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (knob);
    };

    const auto setUpHorizontalSlider = [this] (juce::Slider& slider)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, EditorLayout::textBoxWidth, EditorLayout::textBoxHeight);
        slider.setLookAndFeel (&horizontalSliderLookAndFeel);
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (slider);
    };

    // A single click opens the text editor, and leaving it keeps what was typed, like Return.
    const auto setUpLabel = [this] (juce::Label& label, const juce::String& name, const juce::Font& font,
                                    juce::LookAndFeel& labelLookAndFeel)
    {
        label.setText (name, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setHasFocusOutline (false);
        label.setEditable (true, false, false);
        label.setLookAndFeel (&labelLookAndFeel);
        addAndMakeVisible (label);
    };

    // Each control's callbacks are installed only once its attachment exists, so that the
    // attachment's first update, which sets the control to the parameter's value, runs none of
    // them. The value display and typed entry live in their bodies.

    //==============================================================================
    setUpKnob (angleKnob, largeRotarySliderLookAndFeel);
    angleAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::angle, angleKnob);
    angleKnob.onDragStart = [this] { showAngleValue(); };
    // Only the user's own drag shows here: the angle's label ignores automation and typed entry.
    angleKnob.onValueChange = [this]
    {
        if (angleKnob.isMouseButtonDown())
            showAngleValue();
    };
    angleKnob.onDragEnd = [this] { angleLabel.setText ("ANGLE", juce::dontSendNotification); };

    setUpLabel (angleLabel, "ANGLE", largeKnobLabelFont, bigLabelLookAndFeel);
    angleLabel.onEditorShow = [this]
    { startEditorWith (angleLabel, angleEditorText (rawValue (ParameterIDs::angle))); };
    angleLabel.onEditorHide = [this] { takeTypedAngle(); };

    //==============================================================================
    setUpKnob (speedBpmKnob, largeRotarySliderLookAndFeel);
    speedBpmAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::speedBpm, speedBpmKnob);
    // The pass length shows every change, whatever made it, even while its pair is hidden.
    speedBpmKnob.onDragStart = [this] { showDivisionValue(); };
    speedBpmKnob.onValueChange = [this] { showDivisionValue(); };
    speedBpmKnob.onDragEnd = [this] { speedBpmLabel.setText ("SPEED", juce::dontSendNotification); };

    setUpLabel (speedBpmLabel, "SPEED", largeKnobLabelFont, bigLabelLookAndFeel);
    speedBpmLabel.onEditorShow = [this]
    { startEditorWith (speedBpmLabel, getDivisionName (rawValue (ParameterIDs::speedBpm))); };
    speedBpmLabel.onEditorHide = [this] { takeTypedDivision(); };

    //==============================================================================
    setUpKnob (speedFreeKnob, largeRotarySliderLookAndFeel);
    speedFreeAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::speedFree, speedFreeKnob);
    speedFreeKnob.onDragStart = [this] { showFreeSpeedValue(); };
    speedFreeKnob.onValueChange = [this] { showFreeSpeedValue(); };
    speedFreeKnob.onDragEnd = [this] { speedFreeLabel.setText ("SPEED", juce::dontSendNotification); };

    setUpLabel (speedFreeLabel, "SPEED", largeKnobLabelFont, bigLabelLookAndFeel);
    speedFreeLabel.onEditorShow = [this]
    { startEditorWith (speedFreeLabel, formatMilliseconds (rawValue (ParameterIDs::speedFree))); };
    speedFreeLabel.onEditorHide = [this] { takeTypedFreeSpeed(); };

    //==============================================================================
    speedSyncButton.setLookAndFeel (&syncButtonLookAndFeel);
    speedSyncButton.setButtonText ("Sync");
    speedSyncButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    speedSyncButton.setClickingTogglesState (true);
    addAndMakeVisible (speedSyncButton);
    speedSyncAttachment = std::make_unique<ButtonAttachment> (valueTreeState, ParameterIDs::speedSync, speedSyncButton);

    showSpeedPairFor (valueTreeState.getRawParameterValue (ParameterIDs::speedSync)->load(),
                      speedBpmKnob, speedFreeKnob, speedBpmLabel, speedFreeLabel);

    // Runs on every state change of the toggle, the pointer coming or going included, and follows
    // the parameter: by the time a click reports the new state, its attachment has set it, and a
    // change from the host reaches the toggle while the parameter already holds it.
    speedSyncButton.onStateChange = [this]
    {
        showSpeedPairFor (currentValue (ParameterIDs::speedSync), speedBpmKnob, speedFreeKnob, speedBpmLabel,
                          speedFreeLabel);
    };

    //==============================================================================
    setUpKnob (volKnob, smallRotarySliderLookAndFeel);
    volAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::vol, volKnob);
    installValueDisplay (volKnob, volLabel, ParameterIDs::vol, "VOL", percentText);

    setUpLabel (volLabel, "VOL", smallKnobLabelFont, smallLabelLookAndFeel);
    installTypedEntry (volLabel, ParameterIDs::vol, "VOL", percentText);

    setUpKnob (pitchKnob, smallRotarySliderLookAndFeel);
    pitchAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::pitch, pitchKnob);
    installValueDisplay (pitchKnob, pitchLabel, ParameterIDs::pitch, "PITCH", percentText);

    setUpLabel (pitchLabel, "PITCH", smallKnobLabelFont, smallLabelLookAndFeel);
    installTypedEntry (pitchLabel, ParameterIDs::pitch, "PITCH", percentText);

    setUpKnob (verbKnob, smallRotarySliderLookAndFeel);
    verbAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::verb, verbKnob);
    installValueDisplay (verbKnob, verbLabel, ParameterIDs::verb, "VERB", percentText);

    setUpLabel (verbLabel, "VERB", smallKnobLabelFont, smallLabelLookAndFeel);
    installTypedEntry (verbLabel, ParameterIDs::verb, "VERB", percentText);

    //==============================================================================
    setUpHorizontalSlider (inputSlider);
    inputAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::input, inputSlider);
    installValueDisplay (inputSlider, inputLabel, ParameterIDs::input, "IN", decibelText);

    setUpLabel (inputLabel, "IN", sliderLabelFont, bigLabelLookAndFeel);
    installTypedEntry (inputLabel, ParameterIDs::input, "IN", decibelText);

    setUpHorizontalSlider (mixSlider);
    mixAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::mix, mixSlider);
    installValueDisplay (mixSlider, mixLabel, ParameterIDs::mix, "MIX", mixPercentText);

    setUpLabel (mixLabel, "MIX", sliderLabelFont, bigLabelLookAndFeel);
    installTypedEntry (mixLabel, ParameterIDs::mix, "MIX", mixPercentText);

    setUpHorizontalSlider (outputSlider);
    outputAttachment = std::make_unique<SliderAttachment> (valueTreeState, ParameterIDs::output, outputSlider);
    installValueDisplay (outputSlider, outputLabel, ParameterIDs::output, "OUT", decibelText);

    setUpLabel (outputLabel, "OUT", sliderLabelFont, bigLabelLookAndFeel);
    installTypedEntry (outputLabel, ParameterIDs::output, "OUT", decibelText);
}

//==============================================================================
void TessaluneAudioProcessorEditor::installValueDisplay (juce::Slider& control, juce::Label& label,
                                                         const juce::String& parameterID, const juce::String& nameText,
                                                         ValueText valueText)
{
    const auto showValue = [this, &label, parameterID, valueText]
    { label.setText (valueText (rawValue (parameterID)), juce::dontSendNotification); };

    control.onDragStart = showValue;
    control.onValueChange = [&control, showValue]
    {
        if (control.isMouseButtonDown())
            showValue();
    };
    control.onDragEnd = [&label, nameText] { label.setText (nameText, juce::dontSendNotification); };
}

void TessaluneAudioProcessorEditor::installTypedEntry (juce::Label& label, const juce::String& parameterID,
                                                       const juce::String& nameText, ValueText valueText)
{
    label.onEditorShow = [this, &label, parameterID, valueText]
    { startEditorWith (label, valueText (rawValue (parameterID))); };

    // Only a committed text that differs from the label's own text arrives here.
    label.onTextChange = [this, &label, parameterID, nameText]
    {
        const auto typed = label.getText();

        if (typed == nameText)
            return;

        // "nan" reads as not-a-number, which the range's snapping and limiting would pass straight
        // to the parameter and on into the audio path. Such an entry is ignored.
        if (const auto value = typed.getFloatValue(); ! std::isnan (value))
            setFromTypedEntry (parameterID, value);

        label.setText (nameText, juce::dontSendNotification);
    };
}

void TessaluneAudioProcessorEditor::showAngleValue()
{
    angleLabel.setText (angleValueText (rawValue (ParameterIDs::angle)), juce::dontSendNotification);
}

// The speed labels follow every change, also one made on this thread by a loaded state or by the
// host, which reaches the knob before the store's raw value: they read the parameter itself, or
// they would show the previous length, and Escape in their editor would set it again.

void TessaluneAudioProcessorEditor::showDivisionValue()
{
    speedBpmLabel.setText (getDivisionName (currentValue (ParameterIDs::speedBpm)), juce::dontSendNotification);
}

void TessaluneAudioProcessorEditor::showFreeSpeedValue()
{
    speedFreeLabel.setText (formatMilliseconds (currentValue (ParameterIDs::speedFree)), juce::dontSendNotification);
}

// The three large knobs' labels take their entry as the editor closes, Escape included: by then a
// committed text is already the label's text, and after Escape the label still holds its old one.

void TessaluneAudioProcessorEditor::takeTypedAngle()
{
    const auto typed = angleLabel.getText();

    if (typed == "ANGLE")
        return;

    const auto degrees = typed.getFloatValue();

    // Not-a-number would pass the range's limits untouched; the angle keeps its value and shows it.
    if (std::isnan (degrees))
    {
        showAngleValue();
        return;
    }

    setFromTypedEntry (ParameterIDs::angle, degrees);

    // The entry as typed, even where the parameter snapped or limited it.
    angleLabel.setText (angleValueText (degrees), juce::dontSendNotification);
}

void TessaluneAudioProcessorEditor::takeTypedDivision()
{
    // Only a division's exact name is taken; anything else shows the current division again.
    const auto index = TempoDivisions::getNames().indexOf (speedBpmLabel.getText());

    if (index < 0)
    {
        showDivisionValue();
        return;
    }

    setFromTypedEntry (ParameterIDs::speedBpm, static_cast<float> (index));

    // The name as typed; the knob's own update above showed the same division.
    speedBpmLabel.setText (getDivisionName (static_cast<float> (index)), juce::dontSendNotification);
}

void TessaluneAudioProcessorEditor::takeTypedFreeSpeed()
{
    const auto typed = speedFreeLabel.getText();

    if (typed == "SPEED")
        return;

    auto milliseconds = typed.getFloatValue();

    // Not-a-number would pass the range's limits untouched; the length keeps its value and shows it.
    if (std::isnan (milliseconds))
    {
        showFreeSpeedValue();
        return;
    }

    // Lengths of a second or more are shown in seconds, and come back that way when confirmed.
    if (typed.endsWith (" s"))
        milliseconds *= 1000.0f;

    setFromTypedEntry (ParameterIDs::speedFree, milliseconds);

    // The entry as typed, even where the parameter snapped or limited it.
    speedFreeLabel.setText (formatMilliseconds (milliseconds), juce::dontSendNotification);
}

float TessaluneAudioProcessorEditor::rawValue (const juce::String& parameterID) const
{
    return valueTreeState.getRawParameterValue (parameterID)->load();
}

float TessaluneAudioProcessorEditor::currentValue (const juce::String& parameterID) const
{
    // Converted exactly as the store converts it for its raw value.
    const auto* parameter = valueTreeState.getParameter (parameterID);
    return parameter->convertFrom0to1 (parameter->getValue());
}

void TessaluneAudioProcessorEditor::setFromTypedEntry (const juce::String& parameterID, float plainValue)
{
    auto* parameter = valueTreeState.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

//==============================================================================
juce::String TessaluneAudioProcessorEditor::getDivisionName (float value)
{
    // Truncated toward zero, so anything from -1 to 22 (both excluded) names a division. Outside
    // that the conversion to int could overflow, and no index there names one anyway.
    if (! (value > -1.0f && value < static_cast<float> (TempoDivisions::numDivisions)))
        return {};

    return TempoDivisions::getNames()[static_cast<int> (value)];
}

juce::String TessaluneAudioProcessorEditor::formatMilliseconds (float milliseconds)
{
    if (countsAsZero (milliseconds))
        return "0 ms";

    // Decided on the length itself, not on its rounded text: 999.999 shows as 1000.00 ms.
    if (milliseconds >= 1000.0f)
        return twoDecimals (milliseconds / 1000.0f) + " s";

    return twoDecimals (milliseconds) + " ms";
}
