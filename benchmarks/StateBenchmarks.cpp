// Restoring a saved state and saving once, as a host does when it loads a project and saves it
// again: a real save, the largest blocks the limits let through (every name in them new to JUCE's
// string pool, values written shorter than the store writes them, the longest number a block can
// hold), blocks just past each limit, and the blocks that once held a host for seconds to
// minutes. Each benchmark also reports, as "peakMB", how much more memory the process held at its
// peak during one restore and save than before it. Beside them, what the first load in a process
// spends on finding the longest text of the values of each parameter.

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/SavedState.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/StateBlocks.h"

namespace
{
using namespace StateBlocks;

/** A block's text for the n-th use: a block the limits let through gets names no earlier use had. */
using BlockMaker = std::function<std::string (int use)>;

/** The ten parameters, mix at 25 (which shows that a block was applied), three of them written
    shorter than the store writes them. */
const std::string parameters = withValue (tenParametersWrittenShort(), "mix", "25");

/** The most text an accepted block may carry with those values: it must leave room for the
    longest text of every value. */
const size_t mostText = mostTextBytes (SavedState::maxBlockBytes) - growthToLongestTexts (parameters);

/** A name range per use, wide enough for any block here. */
constexpr int namesPerUse = 1 << 14;

long readStatusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::string (field).size()));
    return -1;
}

/** Resident memory at the peak of `work`, beyond what was resident before it, in MB; -1 where
    the kernel cannot reset the peak. Memory malloc holds free is handed back first, so that the
    work cannot hide in it. */
double peakExtraMegabytes (const std::function<void()>& work)
{
    malloc_trim (0);

    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5" << std::flush; // resets the peak to what is resident now
    if (! clearRefs)
        return -1.0;

    const auto before = readStatusKilobytes ("VmRSS:");
    work();
    const auto peak = readStatusKilobytes ("VmHWM:");
    return static_cast<double> (peak - before) / 1024.0;
}

/** expectApplied: whether the limits let the block through. Those blocks are made anew for every
    use, so that JUCE meets every name for the first time; a refused block never reaches JUCE, and
    one copy serves every use. */
void restoreAndSave (benchmark::State& state, const BlockMaker& makeText, bool expectApplied)
{
    TessaluneAudioProcessor processor;
    juce::MemoryBlock saved;
    int use = 0;

    const auto once = [&] (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        processor.getStateInformation (saved);
    };

    auto block = fromText (makeText (use++));
    state.counters["blockKB"] = static_cast<double> (block.getSize()) / 1024.0;
    state.counters["peakMB"] = peakExtraMegabytes ([&] { once (block); });

    // Mix 25 shows whether the block was applied.
    const auto applied = juce::exactlyEqual (processor.getValueTreeState().getRawParameterValue ("mix")->load(), 25.0f);
    if (applied != expectApplied)
        state.SkipWithError (expectApplied ? "the block was refused" : "the block was applied");

    for (auto _ : state)
    {
        if (expectApplied)
        {
            // JUCE's string pool lets go of names nothing uses any more only every 30 s; without
            // this the names of all earlier uses would pile up in it and slow every new one down,
            // which one session load never sees.
            state.PauseTiming();
            block = fromText (makeText (use++));
            juce::StringPool::getGlobalPool().garbageCollect();
            state.ResumeTiming();
        }

        once (block);
        benchmark::DoNotOptimize (saved.getData());
    }
}

/** The longest text of every value of each of the ten parameters, as the first load in a process
    works them out: parameters with the same ranges under ids never seen before, every time. */
void longestTextsOfAllTen (benchmark::State& state)
{
    TessaluneAudioProcessor processor;
    static int use = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::unique_ptr<juce::AudioParameterFloat>> copies;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                copies.push_back (std::make_unique<juce::AudioParameterFloat> (
                    juce::ParameterID { ranged->getParameterID() + juce::String (use), 1 }, "copy", ranged->getNormalisableRange(),
                    ranged->getNormalisableRange().start));
        ++use;
        state.ResumeTiming();

        for (const auto& copy : copies)
            benchmark::DoNotOptimize (SavedState::longestValueText (*copy));
    }
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark ("longestValueText/allTenParameters", longestTextsOfAllTen)->Unit (benchmark::kMillisecond);

    const auto within = [] (const char* name, BlockMaker maker)
    {
        benchmark::RegisterBenchmark ((std::string ("restoreAndSave/accepted/") + name).c_str(),
                                      [maker] (benchmark::State& s) { restoreAndSave (s, maker, true); })
            ->Unit (benchmark::kMillisecond);
    };

    const auto past = [] (const char* name, BlockMaker maker)
    {
        benchmark::RegisterBenchmark ((std::string ("restoreAndSave/refused/") + name).c_str(),
                                      [maker] (benchmark::State& s) { restoreAndSave (s, maker, false); })
            ->Unit (benchmark::kMicrosecond);
    };

    using SavedState::maxAttributesPerElement, SavedState::maxElements, SavedState::maxNameBytes, SavedState::maxNestingDepth;

    within ("aSave", [] (int) { return document ("", tenParameters()); });
    within ("everyLimitAtOnce", [] (int use) {
        return denseDocument ('d', maxElements, maxNestingDepth, maxAttributesPerElement, 64, maxNameBytes, mostText, use * namesPerUse,
                              parameters);
    });
    within ("mostDistinctNames", [] (int use) {
        return denseDocument ('n', maxElements, 1, maxAttributesPerElement, 0, 8, mostText, use * namesPerUse, parameters);
    });
    within ("longestNames", [] (int use) {
        return denseDocument ('l', maxElements, 1, maxAttributesPerElement, maxElements * maxAttributesPerElement, maxNameBytes, mostText,
                              use * namesPerUse, parameters);
    });
    within ("mostElements", [] (int use) {
        return denseDocument ('m', maxElements, maxNestingDepth, 25, 0, 8, mostText, use * namesPerUse, parameters);
    });
    within ("longestNumber", [] (int) {
        // Mix 25, written as 0.000...00025eN in the most digits a block can hold: N has five
        // digits, four more than the shell's.
        const auto shell = document ("", withValue (parameters, "mix", "0.25e2"));
        const auto zeros = mostText - shell.size() - 4;
        return document ("", withValue (parameters, "mix", "0." + std::string (zeros, '0') + "25e" + std::to_string (zeros + 2)));
    });

    past ("aBytePastTheSize", [] (int) {
        const auto shell = document (" note=\"\"", mixAt25);
        return document (" note=\"" + std::string (static_cast<size_t> (SavedState::maxBlockBytes) + 1 - shell.size() - 9, 'x') + "\"", mixAt25);
    });
    past ("anElementPastTheCount", [] (int) { return document ("", mixAt25 + repeat ("<x/>", maxElements)); });
    past ("anAttributePastTheCount", [] (int use) {
        return document ("", mixAt25 + "<x" + attributes ('p', use * namesPerUse, maxAttributesPerElement + 1) + "/>");
    });
    past ("aNamePastTheLength", [] (int use) { return document ("", mixAt25 + "<" + name ('q', use, maxNameBytes + 1) + "/>"); });
    past ("nestedPastTheDepth", [] (int) {
        return document ("", mixAt25 + repeat ("<a>", maxNestingDepth) + repeat ("</a>", maxNestingDepth));
    });

    // The shapes that held a host for seconds to minutes before the limits.
    past ("80000AttributesOnTheRoot", [] (int) { return document (attributes ('r', 0, 80000), mixAt25); });
    past ("1000000RepeatedChildren", [] (int) { return document ("", mixAt25 + repeat ("<PARAM id=\"mix\" value=\"50\"/>", 1000000)); });
    past ("4096ElementsOf64Attributes", [] (int) {
        std::string children = mixAt25;
        for (int i = 0; i < 4096; ++i)
            children += "<" + name ('s', i) + attributes ('t', i * 64, 64) + "/>";
        return document ("", children);
    });
}

const bool registered = (registerBenchmarks(), true);
} // namespace
