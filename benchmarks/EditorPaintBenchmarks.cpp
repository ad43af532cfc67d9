#include <memory>

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <TessaluneAssets.h>

#include "processor/TessaluneAudioProcessor.h"

// The window repaints itself whole every 8 ms. These measure one full paint of the editor (skin,
// angle line, ring and all nineteen controls) the way a display at 1x or 2x asks for it, beside
// the cost of just stretching the full-size skin into the window on every paint.

namespace
{
constexpr int windowWidth = 800;
constexpr int windowHeight = 500;

/** An open editor, mid-pass so that the ring has its full size. */
struct OpenWindow
{
    OpenWindow()
    {
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // With no play head the processor plays at 120 beats per minute: a pass of "1/8" lasts
        // 11025 frames, so 11 blocks reach the middle of the first one.
        for (int i = 0; i < 11; ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        editor.reset (processor.createEditor());
    }

    TessaluneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** What a window's peer paints into: an opaque image of the window's physical size, drawn in the
    window's logical coordinates. */
struct Canvas
{
    explicit Canvas (float scale)
        : image (juce::Image::RGB, juce::roundToInt (windowWidth * scale), juce::roundToInt (windowHeight * scale), true),
          g (image)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
    }

    juce::Image image;
    juce::Graphics g;
};

float scaleOf (const benchmark::State& state)
{
    return static_cast<float> (state.range (0));
}

void editorPaint (benchmark::State& state)
{
    OpenWindow window;
    Canvas canvas (scaleOf (state));
    window.editor->paintEntireComponent (canvas.g, true); // the first paint prepares the skin

    for (auto _ : state)
    {
        window.editor->paintEntireComponent (canvas.g, true);
        benchmark::DoNotOptimize (canvas.image.getPixelData());
    }
}

/** The baseline: the 3200x2000 skin resampled into the window on every paint, nothing else. */
void stretchedSkinOnly (benchmark::State& state)
{
    const auto skin = juce::ImageCache::getFromMemory (TessaluneAssets::Tessalune_Skin_png,
                                                       TessaluneAssets::Tessalune_Skin_pngSize);
    Canvas canvas (scaleOf (state));

    for (auto _ : state)
    {
        canvas.g.drawImage (skin, { 0.0f, 0.0f, static_cast<float> (windowWidth), static_cast<float> (windowHeight) },
                            juce::RectanglePlacement::stretchToFit);
        benchmark::DoNotOptimize (canvas.image.getPixelData());
    }
}

/** A paint right after the display's scale changed: the skin's copy for the new size is made. */
void editorPaintAfterScaleChange (benchmark::State& state)
{
    OpenWindow window;
    Canvas canvas (scaleOf (state));

    // Holding the decoded skin keeps it out of the clean-up below, which then drops only the copy.
    const auto skin = juce::ImageCache::getFromMemory (TessaluneAssets::Tessalune_Skin_png,
                                                       TessaluneAssets::Tessalune_Skin_pngSize);

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        window.editor->paintEntireComponent (canvas.g, true);
        benchmark::DoNotOptimize (canvas.image.getPixelData());
    }
}
} // namespace

BENCHMARK (editorPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (stretchedSkinOnly)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (editorPaintAfterScaleChange)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (3)->ReportAggregatesOnly (true);
