/*
    tessalune-skin — paints the editor's background, resources/Tessalune Skin.png.

    From the repository root:
        cmake -S tools/skin -B build/skin -DTESSALUNE_JUCE_DIR="$(scripts/fetch-juce.sh)"
        cmake --build build/skin -j8
        build/skin/tessalune-skin_artefacts/Release/tessalune-skin resources "resources/Tessalune Skin.png"

    An optional third argument writes an 800x500 preview, which is how the editor shows the image.

    The output must be reproducible byte for byte: every random choice comes from fixed seeds
    (juce::Random for the stars, an integer hash for the nebula), pixels are computed
    independently of the thread that computes them, and the only fonts are the two DM Sans files
    in resources/. Editing anything here therefore changes the artwork on purpose only.
*/

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
// Everything is laid out in editor (window) coordinates; the image is 4x so it stays crisp on
// high-density displays.
constexpr int scale = 4;
constexpr int windowWidth = 800;
constexpr int windowHeight = 500;
constexpr int imageWidth = windowWidth * scale;
constexpr int imageHeight = windowHeight * scale;

constexpr float lightX = 399.0f;
constexpr float lightY = 225.0f;

struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    Rgb operator+ (Rgb o) const noexcept { return { r + o.r, g + o.g, b + o.b }; }
    Rgb operator* (float k) const noexcept { return { r * k, g * k, b * k }; }
    Rgb& operator+= (Rgb o) noexcept { r += o.r; g += o.g; b += o.b; return *this; }
};

Rgb mix (Rgb a, Rgb b, float t) noexcept { return a * (1.0f - t) + b * t; }

float smoothstep (float edge0, float edge1, float x) noexcept
{
    auto t = std::clamp ((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

//==============================================================================
// Value noise from an integer hash rather than a random generator, so that any pixel can be
// computed on its own, in any order, on any thread, with the same result.
uint32_t hash (int32_t x, int32_t y, uint32_t seed) noexcept
{
    auto h = seed ^ (static_cast<uint32_t> (x) * 0x8da6b343u) ^ (static_cast<uint32_t> (y) * 0xd8163841u);
    h ^= h >> 16; h *= 0x7feb352du;
    h ^= h >> 15; h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float lattice (int32_t x, int32_t y, uint32_t seed) noexcept
{
    return static_cast<float> (hash (x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float valueNoise (float x, float y, uint32_t seed) noexcept
{
    auto fx = std::floor (x), fy = std::floor (y);
    auto ix = static_cast<int32_t> (fx), iy = static_cast<int32_t> (fy);
    auto tx = x - fx, ty = y - fy;

    // Quintic fade: its continuous second derivative avoids the faint grid creases of a
    // smoothstep fade, which show up in large dark gradients.
    auto ux = tx * tx * tx * (tx * (tx * 6.0f - 15.0f) + 10.0f);
    auto uy = ty * ty * ty * (ty * (ty * 6.0f - 15.0f) + 10.0f);

    auto a = lattice (ix, iy, seed),     b = lattice (ix + 1, iy, seed);
    auto c = lattice (ix, iy + 1, seed), d = lattice (ix + 1, iy + 1, seed);

    return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

// Fractal sum, normalised to roughly [0, 1]. Each octave is rotated so the lattice axes never
// line up into visible horizontal/vertical streaks.
float fbm (float x, float y, uint32_t seed, int octaves) noexcept
{
    constexpr float rc = 0.8f, rs = 0.6f;
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * valueNoise (x, y, seed + static_cast<uint32_t> (i) * 0x9e3779b9u);
        norm += amplitude;

        auto nx = (rc * x - rs * y) * 2.03f + 17.1f;
        auto ny = (rs * x + rc * y) * 2.03f - 9.7f;
        x = nx;
        y = ny;
        amplitude *= 0.5f;
    }

    return sum / norm;
}

//==============================================================================
// Controls and their labels are painted by the editor on top of this image, in white and cyan.
// Wherever they sit, the nebula is dimmed and stars are thinned out so they stay readable.
struct QuietArea
{
    enum class Shape { circle, box, rhombus };

    Shape shape;
    juce::Rectangle<float> bounds;  // window coordinates
    float weight;                   // 1 = as dark as the sky gets
    float margin;                   // fully quiet this far outside the bounds
    float feather;                  // then fades out over this distance

    float distance (float x, float y) const noexcept
    {
        auto c = bounds.getCentre();
        auto dx = std::abs (x - c.x), dy = std::abs (y - c.y);
        auto hw = bounds.getWidth() * 0.5f, hh = bounds.getHeight() * 0.5f;

        switch (shape)
        {
            case Shape::circle:
                return std::sqrt (dx * dx + dy * dy) - hw;

            case Shape::box:
            {
                auto ox = std::max (dx - hw, 0.0f), oy = std::max (dy - hh, 0.0f);
                return std::sqrt (ox * ox + oy * oy) + std::min (std::max (dx - hw, dy - hh), 0.0f);
            }

            case Shape::rhombus:
                return (dx / hw + dy / hh - 1.0f) * (hw * hh / std::sqrt (hw * hw + hh * hh));
        }

        return 0.0f;
    }

    float quietness (float x, float y) const noexcept
    {
        return weight * (1.0f - smoothstep (margin, margin + feather, distance (x, y)));
    }
};

const std::vector<QuietArea>& quietAreas()
{
    using S = QuietArea::Shape;
    using R = juce::Rectangle<float>;

    static const std::vector<QuietArea> areas {
        // large knobs and their labels
        { S::circle, R (55, 168, 100, 100), 1.0f, 6.0f, 30.0f },
        { S::circle, R (644, 168, 100, 100), 1.0f, 6.0f, 30.0f },
        { S::box, R (56, 275, 100, 20), 1.0f, 3.0f, 18.0f },
        { S::box, R (645, 275, 100, 20), 1.0f, 3.0f, 18.0f },
        // toggle
        { S::box, R (673, 302, 50, 20), 1.0f, 4.0f, 18.0f },
        // small knobs and their labels
        { S::circle, R (306, 366, 37, 37), 1.0f, 5.0f, 20.0f },
        { S::circle, R (381, 366, 37, 37), 1.0f, 5.0f, 20.0f },
        { S::circle, R (456, 366, 37, 37), 1.0f, 5.0f, 20.0f },
        { S::box, R (291, 404, 70, 20), 1.0f, 3.0f, 16.0f },
        { S::box, R (366, 404, 70, 20), 1.0f, 3.0f, 16.0f },
        { S::box, R (441, 404, 70, 20), 1.0f, 3.0f, 16.0f },
        // sliders and their labels
        { S::box, R (16, 455, 178, 15), 1.0f, 4.0f, 18.0f },
        { S::box, R (311, 455, 178, 15), 1.0f, 4.0f, 18.0f },
        { S::box, R (605, 455, 178, 15), 1.0f, 4.0f, 18.0f },
        { S::box, R (56, 473, 100, 20), 1.0f, 3.0f, 16.0f },
        { S::box, R (350, 473, 100, 20), 1.0f, 3.0f, 16.0f },
        { S::box, R (645, 473, 100, 20), 1.0f, 3.0f, 16.0f },
        // the display: its ring and trace are thin lines, so only fine clutter has to go
        { S::rhombus, R (191.75f, 125.25f, 415.75f, 197.0f), 0.6f, 0.0f, 24.0f },
        // title block
        { S::box, R (250, 14, 300, 50), 0.55f, 6.0f, 24.0f },
        { S::box, R (14, 10, 90, 20), 0.6f, 4.0f, 16.0f },
    };

    return areas;
}

float quietness (float x, float y) noexcept
{
    float q = 0.0f;

    for (auto& area : quietAreas())
        q = std::max (q, area.quietness (x, y));

    return q;
}

// A soft diagonal band through the light, like the plane of a galaxy seen edge-on. It decides
// where the gas is densest and where most stars gather.
float galacticBand (float x, float y) noexcept
{
    constexpr float nx = 0.309f, ny = 0.951f;  // normal of a line rising 18 degrees to the right
    auto across = (x - lightX) * nx + (y - lightY) * ny;
    auto along = (x - lightX) * ny - (y - lightY) * nx;
    auto width = 95.0f + 0.12f * std::abs (along);
    return std::exp (-(across * across) / (width * width));
}

//==============================================================================
// The sky and the central light are computed per pixel in floating point, then quantised once.
class Sky
{
public:
    Sky() : pixels (static_cast<size_t> (imageWidth * imageHeight)) {}

    void paintNebula()
    {
        auto rowsPerThread = (imageHeight + threadCount - 1) / threadCount;
        std::vector<std::thread> workers;

        for (int t = 0; t < threadCount; ++t)
        {
            auto first = t * rowsPerThread;
            auto last = std::min (imageHeight, first + rowsPerThread);
            workers.emplace_back ([this, first, last]
            {
                for (int py = first; py < last; ++py)
                    for (int px = 0; px < imageWidth; ++px)
                        at (px, py) = skyColour ((static_cast<float> (px) + 0.5f) / scale,
                                                 (static_cast<float> (py) + 0.5f) / scale);
            });
        }

        for (auto& w : workers)
            w.join();
    }

    // Adds a star as a gaussian spot (plus an optional wide, faint glow) in window coordinates.
    void addStar (float x, float y, float sigma, float peak, Rgb colour,
                  float glowSigma = 0.0f, float glowPeak = 0.0f)
    {
        splat (x, y, sigma, peak, colour);

        if (glowPeak > 0.0f)
            splat (x, y, glowSigma, glowPeak, colour);
    }

    // Four short, thin rays: a lens's signature on a point of light, kept faint.
    void addRays (float x, float y, float length, float peak, Rgb colour)
    {
        auto reach = length * 5.0f;
        auto x0 = std::max (0, static_cast<int> ((x - reach) * scale));
        auto x1 = std::min (imageWidth - 1, static_cast<int> ((x + reach) * scale));
        auto y0 = std::max (0, static_cast<int> ((y - reach) * scale));
        auto y1 = std::min (imageHeight - 1, static_cast<int> ((y + reach) * scale));
        constexpr float thickness = 0.32f;

        for (int py = y0; py <= y1; ++py)
        {
            auto dy = std::abs ((static_cast<float> (py) + 0.5f) / scale - y);

            for (int px = x0; px <= x1; ++px)
            {
                auto dx = std::abs ((static_cast<float> (px) + 0.5f) / scale - x);
                auto horizontal = std::exp (-dy / thickness - dx / length);
                auto vertical = std::exp (-dx / thickness - dy / (length * 0.7f));
                at (px, py) += colour * (peak * (horizontal + vertical));
            }
        }
    }

    void paintLight()
    {
        constexpr float reach = 160.0f;
        auto x0 = std::max (0, static_cast<int> ((lightX - reach) * scale));
        auto x1 = std::min (imageWidth - 1, static_cast<int> ((lightX + reach) * scale));
        auto y0 = std::max (0, static_cast<int> ((lightY - reach) * scale));
        auto y1 = std::min (imageHeight - 1, static_cast<int> ((lightY + reach) * scale));

        const Rgb core { 1.0f, 1.0f, 1.0f };
        const Rgb inner { 0.80f, 0.90f, 1.0f };
        const Rgb corona { 0.36f, 0.58f, 0.95f };
        const Rgb halo { 0.20f, 0.38f, 0.62f };

        for (int py = y0; py <= y1; ++py)
        {
            for (int px = x0; px <= x1; ++px)
            {
                auto dx = (static_cast<float> (px) + 0.5f) / scale - lightX;
                auto dy = (static_cast<float> (py) + 0.5f) / scale - lightY;
                auto r = std::sqrt (dx * dx + dy * dy);

                Rgb light = core * (1.4f * smoothstep (2.4f, 1.0f, r));
                light += inner * (0.85f * std::exp (-r / 2.6f));
                light += corona * (0.24f * std::exp (-r / 13.0f));
                light += halo * (0.085f * std::exp (-(r * r) / (72.0f * 72.0f)));
                at (px, py) += light;
            }
        }

        addRays (lightX, lightY, 13.0f, 0.30f, inner);
    }

    void copyTo (juce::Image& image) const
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int py = 0; py < imageHeight; ++py)
        {
            for (int px = 0; px < imageWidth; ++px)
            {
                auto c = pixels[static_cast<size_t> (py * imageWidth + px)];
                auto* dest = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (px, py));
                auto threshold = bayer[py & 3][px & 3];
                dest->setARGB (255, toByte (c.r, threshold), toByte (c.g, threshold), toByte (c.b, threshold));
            }
        }
    }

private:
    static constexpr int threadCount = 8;
    std::vector<Rgb> pixels;

    Rgb& at (int px, int py) { return pixels[static_cast<size_t> (py * imageWidth + px)]; }

    // The editor shows the image at a quarter of its size, so each 4x4 block becomes one pixel.
    // A 4x4 ordered dither makes that block's average carry the fraction that 8 bits drop, which
    // removes the contour steps from the dark gradients without the PNG-bloating cost of random
    // grain.
    static constexpr float bayer[4][4] {
        { 0.5f / 16, 8.5f / 16, 2.5f / 16, 10.5f / 16 },
        { 12.5f / 16, 4.5f / 16, 14.5f / 16, 6.5f / 16 },
        { 3.5f / 16, 11.5f / 16, 1.5f / 16, 9.5f / 16 },
        { 15.5f / 16, 7.5f / 16, 13.5f / 16, 5.5f / 16 },
    };

    static juce::uint8 toByte (float v, float threshold) noexcept
    {
        // Highlights roll off instead of clipping, so the light's core keeps a round edge.
        constexpr float knee = 0.8f;
        if (v > knee)
            v = knee + (1.0f - knee) * (1.0f - std::exp (-(v - knee) / (1.0f - knee)));

        return static_cast<juce::uint8> (std::min (255.0f, std::clamp (v, 0.0f, 1.0f) * 255.0f + threshold));
    }

    void splat (float x, float y, float sigma, float peak, Rgb colour)
    {
        auto reach = sigma * 4.0f;
        auto x0 = std::max (0, static_cast<int> ((x - reach) * scale));
        auto x1 = std::min (imageWidth - 1, static_cast<int> ((x + reach) * scale));
        auto y0 = std::max (0, static_cast<int> ((y - reach) * scale));
        auto y1 = std::min (imageHeight - 1, static_cast<int> ((y + reach) * scale));
        auto k = -0.5f / (sigma * sigma);

        for (int py = y0; py <= y1; ++py)
        {
            for (int px = x0; px <= x1; ++px)
            {
                auto dx = (static_cast<float> (px) + 0.5f) / scale - x;
                auto dy = (static_cast<float> (py) + 0.5f) / scale - y;
                at (px, py) += colour * (peak * std::exp (k * (dx * dx + dy * dy)));
            }
        }
    }

    static Rgb skyColour (float x, float y) noexcept
    {
        // Base: deep blue-grey, a touch lighter towards the top where the title sits.
        auto v = y / windowHeight;
        Rgb colour = mix (Rgb { 0.056f, 0.074f, 0.104f }, Rgb { 0.034f, 0.047f, 0.070f }, smoothstep (0.0f, 1.0f, v));

        // Domain-warped fractal noise gives the gas its drifting, wispy shapes.
        auto qx = x / 230.0f, qy = y / 230.0f;
        auto wx = fbm (qx * 0.9f + 3.1f, qy * 0.9f + 1.7f, 0x51a7e001u, 4);
        auto wy = fbm (qx * 0.9f - 2.3f, qy * 0.9f + 5.2f, 0x51a7e002u, 4);
        auto sx = qx + 1.5f * (wx - 0.5f), sy = qy + 1.5f * (wy - 0.5f);

        auto cloud = smoothstep (0.36f, 0.80f, fbm (sx * 1.2f, sy * 1.2f, 0x51a7e003u, 6));
        auto ridge = 1.0f - std::abs (2.0f * fbm (sx * 2.1f + 4.4f, sy * 2.1f - 1.3f, 0x51a7e004u, 5) - 1.0f);
        auto filaments = std::pow (ridge, 6.0f);
        auto dust = smoothstep (0.50f, 0.78f, fbm (sx * 1.7f - 6.2f, sy * 1.7f + 2.8f, 0x51a7e005u, 5));

        auto dx = x - lightX, dy = y - lightY;
        auto nearLight = std::exp (-(dx * dx + dy * dy) / (175.0f * 175.0f));
        auto envelope = 0.10f + 0.62f * galacticBand (x, y) + 0.45f * nearLight;

        auto density = envelope * (0.70f * cloud + 0.55f * filaments * (0.4f + cloud)) * (1.0f - 0.75f * dust);

        // Muted teal and violet regions; gas lit by the central light leans blue.
        auto hue = smoothstep (0.38f, 0.64f, fbm (qx * 0.55f + 8.3f, qy * 0.55f - 3.6f, 0x51a7e006u, 3));
        auto gas = mix (Rgb { 0.09f, 0.29f, 0.33f }, Rgb { 0.27f, 0.16f, 0.40f }, hue);
        gas = mix (gas, Rgb { 0.14f, 0.26f, 0.50f }, 0.6f * nearLight);

        colour += gas * (0.62f * density * (1.0f - 0.72f * quietness (x, y)));

        // Darker towards the edges and along the bottom row of controls, which seats them
        // without drawing any panel.
        auto ex = (x - 400.0f) / 470.0f, ey = (y - 240.0f) / 330.0f;
        auto vignette = 1.0f - 0.42f * smoothstep (0.45f, 1.25f, std::sqrt (ex * ex + ey * ey));
        auto bottomShade = 1.0f - 0.32f * smoothstep (330.0f, 450.0f, y);

        return colour * (vignette * bottomShade);
    }
};

//==============================================================================
const Rgb starColours[] {
    { 1.00f, 0.86f, 0.72f },  // warm
    { 0.96f, 0.97f, 1.00f },  // white
    { 0.78f, 0.87f, 1.00f },  // blue-white
    { 0.70f, 0.90f, 0.95f },  // cyan-white, echoing the display's accent
};

void paintStars (Sky& sky)
{
    juce::Random random (0x7e55a1e5);

    constexpr int candidates = 4200;

    for (int i = 0; i < candidates; ++i)
    {
        auto x = random.nextFloat() * windowWidth;
        auto y = random.nextFloat() * windowHeight;
        auto keep = random.nextFloat();
        auto magnitude = random.nextFloat();
        auto tint = random.nextFloat();
        auto jitter = random.nextFloat();

        // Stars crowd the band, as they would along a galaxy's plane.
        if (keep > 0.30f + 0.70f * galacticBand (x, y))
            continue;

        auto dx = x - lightX, dy = y - lightY;
        if (dx * dx + dy * dy < 14.0f * 14.0f)
            continue;

        // Most stars are faint; a steep power keeps bright ones rare.
        auto brightness = std::pow (magnitude, 9.0f);
        auto quiet = quietness (x, y);

        if (quiet > 0.3f)
            brightness = std::min (brightness, 0.08f);

        auto peak = (0.07f + 0.55f * std::sqrt (brightness) + 0.5f * brightness) * (1.0f - 0.75f * quiet);
        auto sigma = 0.24f + 0.28f * brightness + 0.06f * jitter;
        auto colour = starColours[tint < 0.14f ? 0 : tint < 0.62f ? 1 : tint < 0.92f ? 2 : 3];

        auto glowPeak = brightness > 0.35f ? 0.045f * brightness : 0.0f;
        sky.addStar (x, y, sigma, peak, colour, 2.2f + 3.0f * brightness, glowPeak);
    }

    // A handful of brighter stars placed by hand in open sky, away from every control, so the
    // field has a few points of interest that never compete with the controls.
    struct Feature { float x, y, peak, glow; int colour; };
    const Feature features[] {
        { 196.0f, 92.0f, 0.85f, 0.060f, 2 },
        { 618.0f, 108.0f, 0.75f, 0.050f, 1 },
        { 770.0f, 362.0f, 0.60f, 0.040f, 0 },
        { 232.0f, 341.0f, 0.55f, 0.035f, 3 },
        { 28.0f, 96.0f, 0.50f, 0.035f, 1 },
        { 560.0f, 344.0f, 0.45f, 0.030f, 2 },
    };

    for (auto& f : features)
    {
        sky.addStar (f.x, f.y, 0.42f, f.peak, starColours[f.colour], 4.5f, f.glow);
        sky.addRays (f.x, f.y, 3.2f, 0.10f * f.peak, starColours[f.colour]);
    }
}

//==============================================================================
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Draws a line of text whose visible ink is horizontally centred on centreX with its cap tops at
// capTop. Centring on the ink, not the advance widths, keeps wide tracking from pulling the title
// off centre (tracking adds space after the last letter too).
juce::Rectangle<float> drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                        float centreX, float capTop, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // GlyphArrangement's own bounds are advance boxes; the outlines give the actual ink.
    juce::Path outlines;
    glyphs.createPath (outlines);
    auto ink = outlines.getBounds();
    glyphs.moveRangeOfGlyphs (0, -1, centreX - ink.getCentreX(), capTop - ink.getY());

    g.setColour (colour);
    glyphs.draw (g);

    return ink.withPosition (centreX - ink.getWidth() * 0.5f, capTop);
}

void paintTitle (juce::Graphics& g, juce::Typeface::Ptr regular, juce::Typeface::Ptr bold)
{
    const auto white = juce::Colour (0xfff2f5fa);

    juce::Font titleFont (juce::FontOptions (bold).withHeight (34.0f).withKerningFactor (0.36f));
    auto title = drawCentredText (g, "TESSALUNE", titleFont, windowWidth * 0.5f, 24.0f, white);

    juce::Font subtitleFont (juce::FontOptions (regular).withHeight (11.5f).withKerningFactor (0.42f));
    auto subtitle = drawCentredText (g, "PASS-BY MOTION", subtitleFont, windowWidth * 0.5f,
                                     title.getBottom() + 12.0f, white.withAlpha (0.55f));

    // Hairlines either side of the subtitle, fading outwards, tie the two lines together.
    auto lineY = subtitle.getCentreY();
    constexpr float gap = 12.0f, length = 54.0f;

    for (auto side : { -1.0f, 1.0f })
    {
        auto inner = side < 0 ? subtitle.getX() - gap : subtitle.getRight() + gap;
        auto outer = inner + side * length;
        g.setGradientFill (juce::ColourGradient (white.withAlpha (0.32f), inner, lineY,
                                                 white.withAlpha (0.0f), outer, lineY, false));
        g.fillRect (juce::Rectangle<float> (std::min (inner, outer), lineY - 0.25f, length, 0.5f));
    }

    juce::Font makerFont (juce::FontOptions (regular).withHeight (14.0f).withKerningFactor (0.06f));
    g.setColour (white.withAlpha (0.72f));
    g.setFont (makerFont);
    g.drawText ("Calverin", juce::Rectangle<float> (18.0f, 14.0f, 120.0f, 16.0f),
                juce::Justification::topLeft, false);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();  // FileOutputStream appends to an existing file
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

int fail (const juce::String& message)
{
    std::cerr << "tessalune-skin: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3 || argc > 4)
    {
        std::cerr << "usage: tessalune-skin <resources-dir> <output.png> [preview.png]" << std::endl;
        return 2;
    }

    auto cwd = juce::File::getCurrentWorkingDirectory();
    auto resources = cwd.getChildFile (argv[1]);
    auto output = cwd.getChildFile (argv[2]);

    auto regular = loadTypeface (resources.getChildFile ("DMSans-Regular.ttf"));
    auto bold = loadTypeface (resources.getChildFile ("DMSans-Bold.ttf"));

    if (regular == nullptr || bold == nullptr)
        return fail ("cannot load DMSans-Regular.ttf and DMSans-Bold.ttf from " + resources.getFullPathName());

    Sky sky;
    sky.paintNebula();
    paintStars (sky);
    sky.paintLight();

    juce::Image image (juce::Image::ARGB, imageWidth, imageHeight, false, juce::SoftwareImageType());
    sky.copyTo (image);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
        paintTitle (g, regular, bold);
    }

    if (! writePng (image, output))
        return fail ("cannot write " + output.getFullPathName());

    if (argc == 4)
    {
        juce::Image preview (juce::Image::RGB, windowWidth, windowHeight, false, juce::SoftwareImageType());
        juce::Graphics g (preview);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, preview.getBounds().toFloat());

        if (! writePng (preview, cwd.getChildFile (argv[3])))
            return fail ("cannot write " + juce::String (argv[3]));
    }

    return 0;
}
