/*
 * Checks each of the editor's look-and-feel classes by painting one control offscreen over the
 * skin colour and testing pixels at points worked out from the control's geometry. paintOverSkin
 * makes the image. pixelIs and pixelIsLighter test single pixels; inkAt, strongestInk, inkBox and
 * inkColumns measure grey ink even where antialiasing only partly covers a pixel; onDial turns
 * knob angles into points. Dressed ties a look-and-feel to a control for the control's lifetime
 * and detaches it first, so each test only builds a control, sets its state and paints it. The
 * last test reads the colour ids straight from each look-and-feel, with no painting.
 */
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "editor/TessaluneAudioProcessorEditor.h"

// Each control is painted alone, the size it has in the editor, over a plain colour that stands in
// for the skin, and the pixels are read at points that follow from the geometry a user sees.
namespace
{
using Editor = TessaluneAudioProcessorEditor;

// Blue with very different red and blue, so that ink over it shows both its grey level and how
// much of the pixel it covers (see inkAt).
const juce::Colour skin { 0xff104080 };
const juce::Colour white { 0xffffffff };
const juce::Colour black { 0xff000000 };
const juce::Colour cyan { 0xff00d1ff };
// All three channels are 0x8a (138), the level that the off toggle's outline and text are measured
// against, and the slider's background colour.
const juce::Colour grey { 0xff8a8a8a };

// Returns an image the component's size with the skin filled in first, so anything the control
// leaves unpainted reads as skin. paintEntireComponent also paints child components, which the
// open label editor relies on.
juce::Image paintOverSkin (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (skin);
    component.paintEntireComponent (g, false);
    return image;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (false)
                                         << ", expected " << expected.toDisplayString (false);
}

/** At least `by` lighter than `under` in every channel: white ink half covering the pixel. */
::testing::AssertionResult pixelIsLighter (const juce::Image& image, int x, int y, juce::Colour under, int by)
{
    const auto actual = image.getPixelAt (x, y);

    if (actual.getRed() >= under.getRed() + by && actual.getGreen() >= under.getGreen() + by
        && actual.getBlue() >= under.getBlue() + by)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (false)
                                         << ", not lighter than " << under.toDisplayString (false) << " by " << by;
}

/** Grey ink over the skin: how much of the pixel it covers (0 to 1) and its grey level (0 to 255),
    solved from the red and blue channels, whose skin values differ. */
struct Ink
{
    float coverage = 0.0f;
    float level = 0.0f;
};

// A pixel is skin*(1-c) + L*c with the same L in every channel, so blue minus red is the skin's
// spread scaled by (1-c). With half-covering white, red is 135.5 and blue 191.5; their difference
// of 56 gives c = 0.5, and L = 16 + 119.5/0.5 = 255.
Ink inkAt (const juce::Image& image, int x, int y)
{
    const auto p = image.getPixelAt (x, y);
    // Skin blue 128 minus skin red 16 gives 112.
    const auto skinSpread = (float) skin.getBlue() - (float) skin.getRed();
    // Colours that are not grey give nonsense here. Cyan (red 0, blue 255) gives 1 - 255/112,
    // below zero, so it counts as no ink.
    const auto coverage = 1.0f - ((float) p.getBlue() - (float) p.getRed()) / skinSpread;

    // Below 5% coverage, dividing by the coverage would blow up small rounding errors, so the
    // pixel counts as bare skin.
    if (coverage < 0.05f)
        return {};

    return { coverage, (float) skin.getRed() + ((float) p.getRed() - (float) skin.getRed()) / coverage };
}

/** The strongest ink in a rectangle; its level is the colour of the ink where it covers most. */
Ink strongestInk (const juce::Image& image, juce::Rectangle<int> area)
{
    // The strict comparison keeps the first pixel that reaches the highest coverage. An area with
    // no ink gives the zero Ink.
    Ink strongest;

    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (const auto ink = inkAt (image, x, y); ink.coverage > strongest.coverage)
                strongest = ink;

    return strongest;
}

/** The smallest rectangle holding every pixel in `area` that ink covers by more than half. */
juce::Rectangle<int> inkBox (const juce::Image& image, juce::Rectangle<int> area)
{
    // Stays empty when no pixel in the area is more than half covered. The first pixel found
    // starts the box, and each later one widens it.
    juce::Rectangle<int> box;

    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (inkAt (image, x, y).coverage > 0.5f)
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });

    return box;
}

/** A point at `radius` from `centre` in a direction measured clockwise from twelve o'clock. */
juce::Point<float> onDial (juce::Point<float> centre, float radius, float degrees)
{
    // The x offset uses sin and the y offset uses minus cos because screen y grows downward. 0
    // degrees gives (cx, cy - r) and 90 degrees gives (cx + r, cy).
    const auto radians = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}

::testing::AssertionResult pixelIs (const juce::Image& image, juce::Point<float> at, juce::Colour expected)
{
    // Flooring picks the pixel that contains the point, so (50.0, 14.0) tests pixel (50, 14).
    return pixelIs (image, (int) std::floor (at.x), (int) std::floor (at.y), expected);
}

/** A control of the editor's kind and size wearing one look-and-feel, detached before it goes. */
template <typename LookAndFeel, typename Control>
struct Dressed
{
    LookAndFeel lookAndFeel;
    Control control;

    template <typename... Args>
    explicit Dressed (int width, int height, Args&&... args) : control (std::forward<Args> (args)...)
    {
        control.setLookAndFeel (&lookAndFeel);
        control.setSize (width, height);
    }

    // Detaching here, before either member is destroyed, means no control still refers to the
    // look-and-feel when it goes.
    ~Dressed() { control.setLookAndFeel (nullptr); }
};

// A slider on the range 0 to 1, so the proportion is both its value and the fraction of the rotary
// arc it has turned.
template <typename LookAndFeel>
struct Knob : Dressed<LookAndFeel, juce::Slider>
{
    Knob (int size, double proportion)
        : Dressed<LookAndFeel, juce::Slider> (size, size, juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
    {
        this->control.setRange (0.0, 1.0);
        this->control.setValue (proportion, juce::dontSendNotification);
    }
};

// With JUCE's default rotary angles a knob turns clockwise from 216 to 504 (= 144) degrees.
struct KnobCase
{
    const char* name;
    double proportion;
    // The expected direction of the value, clockwise from twelve o'clock as onDial takes it.
    float degrees;
};

// The arc spans 288 degrees, so the middle lies at 216 + 0.5 * 288 = 360, which is straight up.
const KnobCase knobCases[] = { { "minimum", 0.0, 216.0f }, { "middle", 0.5, 360.0f }, { "maximum", 1.0, 504.0f } };

// gtest prints a parameter this way in failure messages, instead of dumping its bytes.
void PrintTo (const KnobCase& knobCase, std::ostream* os) { *os << knobCase.name; }

// Gives each instantiated test its case name as a suffix, such as .../minimum.
std::string knobCaseName (const ::testing::TestParamInfo<KnobCase>& info) { return info.param.name; }

//==============================================================================
class LargeKnob : public ::testing::TestWithParam<KnobCase>
{
};

TEST_P (LargeKnob, DrawsAWhiteDotInsideTheRimAtTheValue)
{
    // A 100-pixel knob, so its centre is at (50, 50).
    Knob<Editor::LargeRotarySliderLookAndFeel> knob (100, GetParam().proportion);
    const auto image = paintOverSkin (knob.control);
    const juce::Point<float> centre (50.0f, 50.0f);
    const auto degrees = GetParam().degrees;

    // The dot is 16 pixels across, its centre 36 pixels from the knob's centre.
    const auto dot = onDial (centre, 36.0f, degrees);
    EXPECT_TRUE (pixelIs (image, dot, white));
    // The dot's inner and outer parts, 5 pixels either side of its centre along the radius and
    // still within its 8-pixel radius.
    EXPECT_TRUE (pixelIs (image, onDial (centre, 31.0f, degrees), white));
    EXPECT_TRUE (pixelIs (image, onDial (centre, 41.0f, degrees), white));
    // 5 pixels across the radius from the dot's centre, which tests the dot's width rather than
    // only its length.
    EXPECT_TRUE (pixelIs (image, onDial (dot, 5.0f, degrees + 90.0f), white));

    // Nowhere else: not nearer the centre, not half-way round, not on the mirrored side.
    EXPECT_TRUE (pixelIs (image, onDial (centre, 20.0f, degrees), black));
    // A quarter turn further round at the same radius must show only the black disc.
    EXPECT_TRUE (pixelIs (image, onDial (centre, 36.0f, degrees + 90.0f), black));

    // For the middle case 360 - 360 is 0, the same point as the dot, so the check is skipped. For
    // the minimum, 216 and 144 at radius 36 lie 72 * sin 36°, about 42 pixels, apart, so that case
    // is checked.
    if (const auto mirrored = onDial (centre, 36.0f, 360.0f - degrees); mirrored.getDistanceFrom (dot) > 16.0f)
    {
        EXPECT_TRUE (pixelIs (image, mirrored, black));
    }
}

INSTANTIATE_TEST_SUITE_P (Positions, LargeKnob, ::testing::ValuesIn (knobCases), knobCaseName);

TEST (LargeKnobLook, IsABlackDiscInAWhiteRingOverTheSkin)
{
    Knob<Editor::LargeRotarySliderLookAndFeel> knob (100, 0.0);
    const auto image = paintOverSkin (knob.control);

    EXPECT_TRUE (pixelIs (image, 50, 50, black));
    // (75, 25) lies about 35 pixels from the centre, inside the disc, up and to the right. The
    // minimum's dot sits down and to the left, so this pixel is bare disc.
    EXPECT_TRUE (pixelIs (image, 75, 25, black));
    // About 66 pixels from the centre, outside the disc's radius of 49, so the skin shows.
    EXPECT_TRUE (pixelIs (image, 3, 3, skin));
    EXPECT_TRUE (pixelIs (image, 96, 96, skin));

    // The 1-pixel ring traces the disc's edge (radius 49): it half covers the pixel inside the edge
    // (over black) and the pixel outside it (over the skin).
    const struct
    {
        // Each row pairs a pixel just inside the disc's edge with its neighbour just outside, at
        // the top, bottom, left and right.
        int insideX, insideY, outsideX, outsideY;
    } edges[] = { { 50, 1, 50, 0 }, { 50, 98, 50, 99 }, { 1, 50, 0, 50 }, { 98, 50, 99, 50 } };

    for (const auto& edge : edges)
    {
        EXPECT_TRUE (pixelIsLighter (image, edge.insideX, edge.insideY, black, 0x50));
        EXPECT_TRUE (pixelIsLighter (image, edge.outsideX, edge.outsideY, skin, 0x30));
    }
}

TEST (LargeKnobLook, DisabledKnobLooksTheSame)
{
    Knob<Editor::LargeRotarySliderLookAndFeel> enabled (100, 0.5);
    Knob<Editor::LargeRotarySliderLookAndFeel> disabled (100, 0.5);
    disabled.control.setEnabled (false);

    const auto enabledImage = paintOverSkin (enabled.control);
    const auto disabledImage = paintOverSkin (disabled.control);

    // At 0.5 the dot sits at 360 degrees, 36 pixels above the centre, at (50, 14).
    EXPECT_TRUE (pixelIs (disabledImage, 50, 14, white)) << "the dot is drawn when disabled too";

    // ASSERT stops at the first differing pixel, rather than reporting up to 10 000 failures.
    for (auto y = 0; y < 100; ++y)
        for (auto x = 0; x < 100; ++x)
            ASSERT_EQ (enabledImage.getPixelAt (x, y), disabledImage.getPixelAt (x, y)) << "at (" << x << ", " << y << ")";
}

//==============================================================================
class SmallKnob : public ::testing::TestWithParam<KnobCase>
{
};

TEST_P (SmallKnob, NeedlePointsAtTheValueOverTheSkin)
{
    // An odd size of 37 puts the centre on (18.5, 18.5), the corner shared by four pixels.
    Knob<Editor::SmallRotarySliderLookAndFeel> knob (37, GetParam().proportion);
    const auto image = paintOverSkin (knob.control);
    const juce::Point<float> centre (18.5f, 18.5f);

    // Direction of the ink between 5 and 14 pixels from the centre, inside the ring.
    auto sumX = 0.0f, sumY = 0.0f, total = 0.0f;

    for (auto y = 0; y < 37; ++y)
    {
        for (auto x = 0; x < 37; ++x)
        {
            // Distances are measured from the pixel's centre, half a pixel in from its corner.
            const juce::Point<float> pixelCentre ((float) x + 0.5f, (float) y + 0.5f);
            const auto distance = pixelCentre.getDistanceFrom (centre);

            // The band leaves out the middle, where every direction meets, and the ring at radius
            // 17.5.
            if (distance < 5.0f || distance > 14.0f)
                continue;

            // Bare skin gives zero coverage, so only the needle adds to the sums.
            const auto coverage = inkAt (image, x, y).coverage;
            sumX += coverage * (pixelCentre.x - centre.x);
            sumY += coverage * (pixelCentre.y - centre.y);
            total += coverage;
        }
    }

    // The ring, the band edges and any stray ink outside it are all excluded, so this total checks
    // that a needle was drawn at all.
    ASSERT_GT (total, 8.0f) << "a needle about 1.4 pixels wide crosses the 9-pixel band";

    // atan2 (x, -y) uses the same convention as onDial, clockwise from twelve o'clock, and gives a
    // result between -180 and 180.
    const auto measured = juce::radiansToDegrees (std::atan2 (sumX, -sumY));
    // Wraps the difference into -180..180. For the maximum, a measured 144 minus 504 is -360,
    // which remainder turns into 0.
    const auto difference = std::remainder (measured - GetParam().degrees, 360.0f);
    EXPECT_NEAR (difference, 0.0f, 3.0f) << "needle at " << measured << " degrees";

    // The knob paints nothing else inside its ring: the skin shows through.
    EXPECT_TRUE (pixelIs (image, centre, skin));
    // Half a turn from the needle, at the band's middle radius.
    EXPECT_TRUE (pixelIs (image, onDial (centre, 10.0f, GetParam().degrees + 180.0f), skin));
    EXPECT_TRUE (pixelIs (image, onDial (centre, 10.0f, GetParam().degrees + 90.0f), skin));
}

INSTANTIATE_TEST_SUITE_P (Positions, SmallKnob, ::testing::ValuesIn (knobCases), knobCaseName);

TEST (SmallKnobLook, HasAThinWhiteRingAndNoDisc)
{
    Knob<Editor::SmallRotarySliderLookAndFeel> knob (37, 0.0);
    const auto image = paintOverSkin (knob.control);

    // Ring of radius 17.5 about (18.5, 18.5), half covering the pixels on either side of its path.
    const struct
    {
        // Pairs of pixels just inside and just outside the ring's path at its top, bottom, left
        // and right.
        int x, y;
    } ringPixels[] = { { 18, 0 }, { 18, 1 }, { 18, 35 }, { 18, 36 }, { 0, 18 }, { 1, 18 }, { 35, 18 }, { 36, 18 } };

    for (const auto& p : ringPixels)
        EXPECT_TRUE (pixelIsLighter (image, p.x, p.y, skin, 0x30));

    // 15 pixels above the centre, inside the ring. At value 0 the needle points down and to the
    // left, so no ink reaches here.
    EXPECT_TRUE (pixelIs (image, 18, 3, skin));
    EXPECT_TRUE (pixelIs (image, 0, 0, skin));
}

TEST (SmallKnobLook, DisabledKnobLooksTheSame)
{
    // A value that none of the position cases use, so the needle is at an angle the other tests do
    // not reach.
    Knob<Editor::SmallRotarySliderLookAndFeel> enabled (37, 0.3);
    Knob<Editor::SmallRotarySliderLookAndFeel> disabled (37, 0.3);
    disabled.control.setEnabled (false);

    const auto enabledImage = paintOverSkin (enabled.control);
    const auto disabledImage = paintOverSkin (disabled.control);

    for (auto y = 0; y < 37; ++y)
        for (auto x = 0; x < 37; ++x)
            ASSERT_EQ (enabledImage.getPixelAt (x, y), disabledImage.getPixelAt (x, y)) << "at (" << x << ", " << y << ")";
}

//==============================================================================
struct HorizontalSlider : Dressed<Editor::HorizontalSliderLookAndFeel, juce::Slider>
{
    // 178 by 15 matches the slider's size in the editor.
    explicit HorizontalSlider (double proportion)
        : Dressed (178, 15, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
    {
        control.setRange (0.0, 1.0);
        control.setValue (proportion, juce::dontSendNotification);
    }
};

TEST (HorizontalSliderLook, TrackRunsInsideAThumbRadiusFromEitherEnd)
{
    HorizontalSlider slider (0.0);

    EXPECT_EQ (slider.lookAndFeel.getSliderThumbRadius (slider.control), 15);
    // The track spans x 15 to 163, since 15 + 148 = 163 = 178 - 15, so the thumb's centre stays a
    // full radius from each end.
    EXPECT_EQ (slider.lookAndFeel.getSliderLayout (slider.control).sliderBounds, juce::Rectangle<int> (15, 0, 148, 15));
}

struct SliderCase
{
    const char* name;
    double proportion;
    // The expected column of the thumb's centre: 15 + proportion * 148, so 89 for the middle.
    int thumbX;
};

void PrintTo (const SliderCase& sliderCase, std::ostream* os) { *os << sliderCase.name; }

std::string sliderCaseName (const ::testing::TestParamInfo<SliderCase>& info) { return info.param.name; }

class HorizontalSliderPositions : public ::testing::TestWithParam<SliderCase>
{
};

TEST_P (HorizontalSliderPositions, CyanTrackEndsAtTheWhiteThumb)
{
    HorizontalSlider slider (GetParam().proportion);
    const auto image = paintOverSkin (slider.control);
    const auto thumbX = GetParam().thumbX;
    constexpr auto trackRow = 7; // the 2-pixel track is centred on y 7.5

    // The thumb: 15 pixels across, as high as the slider.
    for (const auto y : { 0, 14 })
    {
        // The thumb's top and bottom rows must be almost fully covered by white ink.
        const auto ink = inkAt (image, thumbX, y);
        EXPECT_GT (ink.coverage, 0.85f) << "at y " << y;
        EXPECT_NEAR (ink.level, 255.0f, 6.0f) << "at y " << y;
    }
    // 6 pixels either side of the thumb's centre still lies within its half-width of 7.5.
    EXPECT_TRUE (pixelIs (image, thumbX - 6, trackRow, white));
    EXPECT_TRUE (pixelIs (image, thumbX + 6, trackRow, white));
    // 9 pixels out is past the thumb, and the pixel must not even be near white.
    EXPECT_FALSE (pixelIs (image, thumbX - 9, trackRow, white, 40));
    EXPECT_FALSE (pixelIs (image, thumbX + 9, trackRow, white, 40));

    // The filled part runs left of the thumb. At the minimum, thumbX 15 makes this loop run zero
    // times.
    for (auto x = 16; x <= thumbX - 9; ++x)
        EXPECT_TRUE (pixelIs (image, x, trackRow, cyan));

    // The unfilled part runs right of the thumb. At the maximum, thumbX 163 leaves it empty.
    for (auto x = thumbX + 9; x <= 162; ++x)
        EXPECT_TRUE (pixelIs (image, x, trackRow, grey));

    // The track is thin and stops at x 15 and 163.
    for (const auto x : { thumbX - 20, thumbX + 20 })
    {
        // Points off the track, such as 15 - 20 = -5 at the minimum, have nothing to test.
        if (x < 16 || x > 162)
            continue;

        // Three rows above and below the track's row show skin, which proves the track is thin.
        EXPECT_TRUE (pixelIs (image, x, trackRow - 3, skin));
        EXPECT_TRUE (pixelIs (image, x, trackRow + 3, skin));
    }

    for (const auto x : { 12, 166 })
    {
        // Skipped where the thumb covers the point: at the minimum, x 12 lies 3 pixels from the
        // thumb at 15.
        if (std::abs (x - thumbX) > 9)
        {
            EXPECT_TRUE (pixelIs (image, x, trackRow, skin));
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Values, HorizontalSliderPositions,
                          ::testing::Values (SliderCase { "minimum", 0.0, 15 }, SliderCase { "middle", 0.5, 89 },
                                             SliderCase { "maximum", 1.0, 163 }),
                          sliderCaseName);

//==============================================================================
struct SyncToggle : Dressed<Editor::SyncButtonLookAndFeel, juce::ToggleButton>
{
    // 50 by 20 with the button text "Sync". The toggle state is set without notification, before
    // enabling.
    SyncToggle (bool on, bool enabled) : Dressed (50, 20, "Sync")
    {
        control.setToggleState (on, juce::dontSendNotification);
        control.setEnabled (enabled);
    }
};

// The tick is a 10-pixel circle at (0, 1.75); the text starts at x 15.
const juce::Rectangle<int> textArea { 15, 0, 35, 20 };

TEST (SyncToggleLook, OnFillsTheTickAndWhitensTheText)
{
    SyncToggle toggle (true, true);
    const auto image = paintOverSkin (toggle.control);

    // Inside the tick circle, whose centre is at (5, 6.75).
    EXPECT_TRUE (pixelIs (image, 5, 6, white));
    // The circle ends at y 11.75, so y 15 lies below it.
    EXPECT_TRUE (pixelIs (image, 5, 15, skin)) << "nothing below the tick";

    const auto text = strongestInk (image, textArea);
    EXPECT_GT (text.coverage, 0.9f);
    EXPECT_NEAR (text.level, 255.0f, 6.0f);

    // "Sync" starts at x 15 with its capital's top at y 2, level with the tick.
    const auto box = inkBox (image, textArea);
    EXPECT_NEAR (box.getX(), 15, 1) << box.toString();
    EXPECT_NEAR (box.getY(), 2, 1) << box.toString();
}

TEST (SyncToggleLook, OffLeavesAGreyOutlineAndGreyText)
{
    SyncToggle toggle (false, true);
    const auto image = paintOverSkin (toggle.control);

    EXPECT_TRUE (pixelIs (image, 5, 6, skin)) << "the tick is not filled";

    // This box covers the circle's bounds, x 0 to 10 and y 1.75 to 11.75.
    const auto outline = strongestInk (image, { 0, 0, 11, 13 });
    EXPECT_GT (outline.coverage, 0.5f);
    EXPECT_NEAR (outline.level, 138.0f, 10.0f);

    const auto text = strongestInk (image, textArea);
    EXPECT_GT (text.coverage, 0.9f);
    EXPECT_NEAR (text.level, 138.0f, 6.0f);
}

TEST (SyncToggleLook, DisabledDimsOnlyTheText)
{
    for (const auto on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        SyncToggle enabled (on, true);
        SyncToggle disabled (on, false);
        const auto enabledImage = paintOverSkin (enabled.control);
        const auto disabledImage = paintOverSkin (disabled.control);

        // The tick lies in the first 12 columns; they must match pixel for pixel.
        for (auto y = 0; y < 20; ++y)
            for (auto x = 0; x < 12; ++x)
                ASSERT_EQ (enabledImage.getPixelAt (x, y), disabledImage.getPixelAt (x, y)) << "tick at (" << x << ", " << y << ")";

        const auto enabledText = strongestInk (enabledImage, textArea);
        const auto disabledText = strongestInk (disabledImage, textArea);
        // inkAt counts alpha as coverage, not level, so text drawn at half opacity in the same
        // colour shows as half the coverage at the same level.
        EXPECT_NEAR (disabledText.coverage, enabledText.coverage * 0.5f, 0.06f);
        EXPECT_NEAR (disabledText.level, enabledText.level, 8.0f);
    }
}

TEST (SyncToggleLook, HoverAndPressChangeNothing)
{
    for (const auto on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        SyncToggle toggle (on, true);
        const auto normal = paintOverSkin (toggle.control);

        for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
        {
            // Sets the button state directly, as the pointer would, without any mouse events.
            toggle.control.setState (state);
            const auto touched = paintOverSkin (toggle.control);

            for (auto y = 0; y < 20; ++y)
                for (auto x = 0; x < 50; ++x)
                    ASSERT_EQ (normal.getPixelAt (x, y), touched.getPixelAt (x, y))
                        << "state " << (int) state << " at (" << x << ", " << y << ")";
        }

        toggle.control.setState (juce::Button::buttonNormal);
    }
}

//==============================================================================
/** A label with its text editor open as a click opens it: made by the label, filling it, the text
    selected. Label::showEditor would also give the editor keyboard focus, which JUCE allows only
    for a component on the screen (it asserts otherwise) and these tests have no screen; focus would
    change only the shade of the selection. */
struct LabelWithOpenEditor : juce::Label
{
    // Declared in this derived class, so it is destroyed before the Label base.
    std::unique_ptr<juce::TextEditor> textEditor;

    void openEditor()
    {
        // createEditorComponent builds the editor the label's own click would build.
        textEditor.reset (createEditorComponent());
        // Made a child so that paintEntireComponent paints it with the label.
        addAndMakeVisible (*textEditor);
        textEditor->setBounds (getLocalBounds());
        // Passing false sets the text without sending a change message.
        textEditor->setText (getText(), false);
        textEditor->setHighlightedRegion ({ 0, getText().length() });
    }
};

template <typename LookAndFeel>
struct ValueLabel : Dressed<LookAndFeel, LabelWithOpenEditor>
{
    // 20 pixels high, with text long enough to have visible margins when centred in either width.
    explicit ValueLabel (int width) : Dressed<LookAndFeel, LabelWithOpenEditor> (width, 20)
    {
        this->control.setText ("ANGLE", juce::dontSendNotification);
        this->control.setJustificationType (juce::Justification::centred);
    }
};

/** Leftmost and rightmost columns holding ink that differs from `paper`. */
juce::Range<int> inkColumns (const juce::Image& image, juce::Colour paper)
{
    // Starting first at the width and last at -1 makes an image with no ink return the empty range
    // {width, width}.
    auto first = image.getWidth(), last = -1;

    for (auto x = 0; x < image.getWidth(); ++x)
    {
        for (auto y = 0; y < image.getHeight(); ++y)
        {
            const auto p = image.getPixelAt (x, y);

            // A summed channel difference of over 60 counts as ink, so faint antialiasing around
            // the glyphs does not widen the range.
            if (std::abs (p.getRed() - paper.getRed()) + std::abs (p.getGreen() - paper.getGreen())
                    + std::abs (p.getBlue() - paper.getBlue()) > 60)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
        }
    }

    // The end is exclusive: last + 1.
    return { first, last + 1 };
}

template <typename LookAndFeel>
void expectWhiteTextOnNothing (int width)
{
    ValueLabel<LookAndFeel> label (width);
    const auto image = paintOverSkin (label.control);

    // All four corners must be skin, so the label paints no background or outline of its own.
    for (const auto& corner : { juce::Point<int> (0, 0), { width - 1, 0 }, { 0, 19 }, { width - 1, 19 } })
        EXPECT_TRUE (pixelIs (image, corner.x, corner.y, skin)) << "no background or outline";

    const auto text = strongestInk (image, label.control.getLocalBounds());
    EXPECT_GT (text.coverage, 0.9f);
    EXPECT_NEAR (text.level, 255.0f, 6.0f);
}

template <typename LookAndFeel>
void expectCentredEditorWithoutOutline (int width)
{
    ValueLabel<LookAndFeel> label (width);
    label.control.openEditor();
    const auto& textEditor = label.control.textEditor;

    const auto image = paintOverSkin (label.control);
    // The editor's background may be translucent, so the paper is that colour composited over the
    // skin, as it appears in the image.
    const auto paper = skin.overlaidWith (textEditor->findColour (juce::TextEditor::backgroundColourId));

    // Top and bottom rows must be plain paper, with no outline drawn.
    for (auto x = 0; x < width; ++x)
    {
        EXPECT_TRUE (pixelIs (image, x, 0, paper));
        EXPECT_TRUE (pixelIs (image, x, 19, paper));
    }

    for (auto y = 0; y < 20; ++y)
    {
        EXPECT_TRUE (pixelIs (image, 0, y, paper));
        EXPECT_TRUE (pixelIs (image, width - 1, y, paper));
    }

    const auto ink = inkColumns (image, paper);
    ASSERT_FALSE (ink.isEmpty()) << "the typed text shows";
    // Equal margins mean centred text. For width 100 with ink from 30 to 70, 30 is compared with
    // 100 - 70 = 30.
    EXPECT_NEAR (ink.getStart(), width - ink.getEnd(), 4) << "ink from x " << ink.getStart() << " to " << ink.getEnd();
}

TEST (LabelLook, BigLabelDrawsWhiteTextOnNothing) { expectWhiteTextOnNothing<Editor::BigLabelLookAndFeel> (100); }
TEST (LabelLook, SmallLabelDrawsWhiteTextOnNothing) { expectWhiteTextOnNothing<Editor::SmallLabelLookAndFeel> (70); }

TEST (LabelLook, BigLabelEditorIsCentredWithoutOutline)
{
    expectCentredEditorWithoutOutline<Editor::BigLabelLookAndFeel> (100);
}

TEST (LabelLook, SmallLabelEditorIsCentredWithoutOutline)
{
    expectCentredEditorWithoutOutline<Editor::SmallLabelLookAndFeel> (70);
}

//==============================================================================
TEST (LookAndFeelColours, EachLookAndFeelSetsItsOwnColours)
{
    const Editor::LargeRotarySliderLookAndFeel large;
    const Editor::SmallRotarySliderLookAndFeel small;
    const Editor::HorizontalSliderLookAndFeel horizontal;
    const Editor::SyncButtonLookAndFeel sync;
    const Editor::BigLabelLookAndFeel bigLabel;
    const Editor::SmallLabelLookAndFeel smallLabel;

    // Each row names one colour id of one look-and-feel, with its exact expected ARGB.
    const struct
    {
        const char* name;
        // Held by reference, so each row reads the instance built above.
        const juce::LookAndFeel& lookAndFeel;
        int colourId;
        juce::uint32 argb;
    } rows[] = {
        { "large knob thumb", large, juce::Slider::thumbColourId, 0xffffffff },
        { "large knob outline", large, juce::Slider::rotarySliderOutlineColourId, 0x00ffffff },
        { "large knob fill", large, juce::Slider::rotarySliderFillColourId, 0x00ffffff },
        { "small knob thumb", small, juce::Slider::thumbColourId, 0xffffffff },
        { "small knob outline", small, juce::Slider::rotarySliderOutlineColourId, 0x00ffffff },
        { "small knob fill", small, juce::Slider::rotarySliderFillColourId, 0x00ffffff },
        { "slider thumb", horizontal, juce::Slider::thumbColourId, 0xffffffff },
        { "slider background", horizontal, juce::Slider::backgroundColourId, 0xff8a8a8a },
        { "sync tick", sync, juce::ToggleButton::tickColourId, 0xffffffff },
        { "sync tick disabled", sync, juce::ToggleButton::tickDisabledColourId, 0xff8a8a8a },
        { "sync text", sync, juce::ToggleButton::textColourId, 0xffffffff },
        { "big label text", bigLabel, juce::Label::textColourId, 0xffffffff },
        { "big label outline", bigLabel, juce::Label::outlineColourId, 0x00ffffff },
        { "big label background", bigLabel, juce::Label::backgroundColourId, 0x00ffffff },
        { "big label outline when editing", bigLabel, juce::Label::outlineWhenEditingColourId, 0x00ffffff },
        { "small label text", smallLabel, juce::Label::textColourId, 0xffffffff },
        { "small label outline", smallLabel, juce::Label::outlineColourId, 0x00ffffff },
        { "small label background", smallLabel, juce::Label::backgroundColourId, 0x00ffffff },
        { "small label outline when editing", smallLabel, juce::Label::outlineWhenEditingColourId, 0x00ffffff },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Compares all four channels, including alpha, so the transparent 0x00ffffff entries must
        // stay fully transparent.
        EXPECT_EQ (row.lookAndFeel.findColour (row.colourId).getARGB(), row.argb);
    }
}
} // namespace
