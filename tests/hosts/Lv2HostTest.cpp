// Runs the built LV2 bundle in a small host of our own on lilv, driven the way LV2 hosts such as
// jalv and Ardour drive a plug-in: a transport position only in the block where the transport
// changed, parameter values read from the patch:Set messages on the plug-in's notify output, and
// state saved and restored through the state interface. JUCE's own LV2 host (PluginHostTest) sends
// a position in every block and starts a new instance's values from the defaults in the bundle's
// description, so it shows neither of the faults these tests guard against.

#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include "processor/SoftClip.h"
#include "processor/SweepEngine.h"
#include "tests/support/HostStates.h"
#include "tests/support/StateBlocks.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/** URIs to URIDs and back, as every host keeps them. */
class UridMap
{
public:
    UridMap() = default;
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** The values the plug-in announced in one block (its patch:Set messages), by property URI. */
using Announcements = std::map<std::string, float>;

/** The lilv world with our bundle loaded, and the features every instance gets. */
class Lv2Host
{
public:
    Lv2Host()
    {
        const auto bundle = lilv_new_file_uri (world, nullptr, (std::string (TESSALUNE_LV2_PATH) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        const auto uri = lilv_new_uri (world, TESSALUNE_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~Lv2Host() { lilv_world_free (world); }
    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    LilvWorld* const world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;

    const int32_t maxBlock = blockSize;
    const int32_t sequenceSize = 16384;
    const LV2_Options_Option options[3] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), urids.map (LV2_ATOM__Int), &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedBlockFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* const features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockFeature, nullptr };
};

/** One running instance: stereo audio in and out, the control input and the notify output. */
class Lv2Instance
{
public:
    using MessageWriter = std::function<void (LV2_Atom_Forge&)>;

    explicit Lv2Instance (Lv2Host& h) : host (h)
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features);
        if (instance == nullptr)
            return;

        lv2_atom_forge_init (&forge, &host.urids.mapFeature);
        lilv_instance_connect_port (instance, portIndex ("in"), control.data());
        lilv_instance_connect_port (instance, portIndex ("out"), notify.data());
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    [[nodiscard]] bool isValid() const { return instance != nullptr; }
    [[nodiscard]] LilvInstance* get() const { return instance; }

    /** Processes one block in place, with the events that `writeMessages` puts on the control
        input, and returns the parameter values announced on the notify output. */
    Announcements run (juce::AudioBuffer<float>& audio, const MessageWriter& writeMessages = {})
    {
        const auto frames = static_cast<uint32_t> (audio.getNumSamples());

        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (control.data()), bufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (writeMessages)
            writeMessages (forge);
        lv2_atom_forge_pop (&forge, &sequence);

        // An output sequence arrives holding the space the plug-in may fill.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notify.data());
        out->atom.type = host.urids.map (LV2_ATOM__Chunk);
        out->atom.size = bufferBytes - sizeof (LV2_Atom);

        auto input = audio; // separate buffers, as most hosts give
        lilv_instance_connect_port (instance, portIndex ("audio_in_1"), input.getWritePointer (0));
        lilv_instance_connect_port (instance, portIndex ("audio_in_2"), input.getWritePointer (1));
        lilv_instance_connect_port (instance, portIndex ("audio_out_1"), audio.getWritePointer (0));
        lilv_instance_connect_port (instance, portIndex ("audio_out_2"), audio.getWritePointer (1));
        lilv_instance_run (instance, frames);

        Announcements announced;
        const auto patchSet = host.urids.map (LV2_PATCH__Set);
        const auto property = host.urids.map (LV2_PATCH__property);
        const auto value = host.urids.map (LV2_PATCH__value);

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (! lv2_atom_forge_is_object_type (&forge, event->body.type))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != patchSet)
                continue;

            const LV2_Atom* key = nullptr;
            const LV2_Atom* body = nullptr;
            lv2_atom_object_get (object, property, &key, value, &body, 0);
            EXPECT_TRUE (key != nullptr && key->type == forge.URID) << "patch:Set without a property";
            EXPECT_TRUE (body != nullptr && body->type == forge.Float) << "patch:Set without a float value";
            if (key != nullptr && body != nullptr && key->type == forge.URID && body->type == forge.Float)
            {
                const auto* uri = host.urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (key)->body);
                EXPECT_EQ (announced.count (uri), 0u) << uri << " announced twice in one block";
                announced[uri] = reinterpret_cast<const LV2_Atom_Float*> (body)->body;
            }
        }
        return announced;
    }

private:
    uint32_t portIndex (const char* symbol) const
    {
        const auto node = lilv_new_string (host.world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, node);
        lilv_node_free (node);
        EXPECT_NE (port, nullptr) << "no port " << symbol;
        return port != nullptr ? lilv_port_get_index (host.plugin, port) : 0;
    }

    static constexpr uint32_t bufferBytes = 16384;

    Lv2Host& host;
    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge {};
    std::vector<uint64_t> control = std::vector<uint64_t> (bufferBytes / sizeof (uint64_t));
    std::vector<uint64_t> notify = std::vector<uint64_t> (bufferBytes / sizeof (uint64_t));
};

std::string propertyUri (const char* id) { return std::string (TESSALUNE_LV2_URI) + ":" + id; }

/** A time:Position as a host sends it when its transport starts, stops or changes tempo. */
Lv2Instance::MessageWriter position (UridMap& urids, float speed, float bpm)
{
    return [&urids, speed, bpm] (LV2_Atom_Forge& forge)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, 0);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, speed);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, bpm);
        lv2_atom_forge_pop (&forge, &object);
    };
}

/** The request for every property value that jalv's and Ardour's generic controls send. */
Lv2Instance::MessageWriter patchGet (UridMap& urids)
{
    return [&urids] (LV2_Atom_Forge& forge)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
        lv2_atom_forge_pop (&forge, &object);
    };
}

juce::AudioBuffer<float> noise (int frames, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

void clipEverySample (juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, softClip (buffer.getSample (c, i)));
}

::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::memcmp (actual.getReadPointer (c) + i, expected.getReadPointer (c) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << c << ", frame " << i << ": " << actual.getSample (c, i)
                                                     << " instead of " << expected.getSample (c, i);
    return ::testing::AssertionSuccess();
}

class Lv2Hosted : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (host.plugin, nullptr) << "no plug-in " << TESSALUNE_LV2_URI << " in " << TESSALUNE_LV2_PATH; }

    Lv2Host host;
};
} // namespace

TEST_F (Lv2Hosted, TransportAndTempoHoldBetweenPositionReports)
{
    Lv2Instance plugin (host);
    ASSERT_TRUE (plugin.isValid());

    // The same blocks through the input stage, the engine and the output stage, the engine told
    // about the transport in every block.
    SweepEngine engine;
    engine.reset();
    const auto reference = [&engine] (juce::AudioBuffer<float> block, bool playing)
    {
        clipEverySample (block);
        engine.process (block, 90.0f, playing);
        clipEverySample (block);
        return block;
    };

    // Plays the blocks with one transport report, in the first of them only, and compares each
    // block with the reference.
    const auto playReportedOnce = [&] (const char* what, int numBlocks, int firstSeed, bool playing)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            auto audio = noise (blockSize, firstSeed + block);
            const auto expected = reference (audio, playing);
            plugin.run (audio, block == 0 ? position (host.urids, playing ? 1.0f : 0.0f, 90.0f) : Lv2Instance::MessageWriter {});
            const auto same = sameSamples (audio, expected);
            EXPECT_TRUE (same) << what << ", block " << block;
            if (! same)
                break;
        }
    };

    // Rolling at 90 beats per minute: a "1/8" pass lasts 0.333 s, so 100 blocks hold three passes
    // and a half.
    playReportedOnce ("rolling", 100, 0, true);

    // Stopped: from then on only the two gain stages shape the sound, whatever happened before.
    playReportedOnce ("stopped", 40, 1000, false);
}

TEST_F (Lv2Hosted, TheFirstPassAfterAStartHasTheHostsTempo)
{
    // A session at 90 beats per minute: the host reports its stopped transport, some blocks pass,
    // then it starts rolling. At 90 a "1/8" pass lasts a third of a second, 14700 frames, from the
    // very first pass on. Each pass opens with a silent frame on both channels, which marks where
    // the passes begin in the output.
    Lv2Instance plugin (host);
    ASSERT_TRUE (plugin.isValid());
    constexpr int passFrames = 14700;

    for (int block = 0; block < 10; ++block)
    {
        auto audio = noise (blockSize, 500 + block);
        plugin.run (audio, block == 0 ? position (host.urids, 0.0f, 90.0f) : Lv2Instance::MessageWriter {});
    }

    std::vector<int> passStarts;
    for (int block = 0; block * blockSize < 2 * passFrames + blockSize; ++block)
    {
        auto audio = noise (blockSize, 600 + block);
        plugin.run (audio, block == 0 ? position (host.urids, 1.0f, 90.0f) : Lv2Instance::MessageWriter {});
        for (int i = 0; i < blockSize; ++i)
            if (juce::exactlyEqual (audio.getSample (0, i), 0.0f) && juce::exactlyEqual (audio.getSample (1, i), 0.0f))
                passStarts.push_back (block * blockSize + i);
    }

    EXPECT_EQ (passStarts, (std::vector<int> { 0, passFrames, 2 * passFrames }));
}

namespace
{
struct ParameterValues
{
    const char* id;
    float initial;  // the default a new instance starts with
    float restored; // the value in the saved state below
};

// Two values are the same in the saved state as in a new instance, so that restoring the state
// leaves them untouched.
const ParameterValues parameters[] {
    { "angle", 45.0f, 270.0f },  { "speedBpm", 10.0f, 13.0f }, { "speedFree", 1000.0f, 250.0f },
    { "speedSync", 1.0f, 0.0f }, { "vol", 50.0f, 20.0f },      { "pitch", 50.0f, 50.0f },
    { "verb", 50.0f, 75.0f },    { "input", 0.0f, -6.0f },     { "mix", 100.0f, 100.0f },
    { "output", 0.0f, 3.5f },
};

void expectAllTen (const Announcements& announced, float ParameterValues::*which)
{
    EXPECT_EQ (announced.size(), std::size (parameters));
    for (const auto& p : parameters)
    {
        const auto it = announced.find (propertyUri (p.id));
        if (it == announced.end())
            ADD_FAILURE() << p.id << " was not announced";
        else
            EXPECT_FLOAT_EQ (it->second, p.*which) << p.id;
    }
}

/** patch:Set messages for the given plain values, by parameter id, as a host's controls send them. */
Lv2Instance::MessageWriter patchSet (UridMap& urids, std::map<std::string, float> values)
{
    return [&urids, values] (LV2_Atom_Forge& forge)
    {
        for (const auto& [id, value] : values)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (propertyUri (id.c_str()).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
    };
}

/** The instance's state as a host writes it into its session: lilv's Turtle. */
std::string saveState (Lv2Host& host, Lv2Instance& instance)
{
    const std::unique_ptr<LilvState, decltype (&lilv_state_free)> state (
        lilv_state_new_from_instance (host.plugin, instance.get(), &host.urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, 0, host.features),
        &lilv_state_free);
    if (state == nullptr)
        return {};
    const std::unique_ptr<char, decltype (&lilv_free)> text (
        lilv_state_to_string (host.world, &host.urids.mapFeature, &host.urids.unmapFeature, state.get(), "urn:tessalune:test:session", nullptr),
        &lilv_free);
    return text != nullptr ? std::string (text.get()) : std::string();
}

/** Restores a state that saveState wrote, as a host loads its session. */
void restoreState (Lv2Host& host, Lv2Instance& instance, const std::string& text)
{
    const std::unique_ptr<LilvState, decltype (&lilv_state_free)> state (
        lilv_state_new_from_string (host.world, &host.urids.mapFeature, text.c_str()), &lilv_state_free);
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state.get(), instance.get(), nullptr, nullptr, 0, host.features);
}

/** The processor's block in a state that saveState wrote. */
juce::MemoryBlock processorBlockIn (const std::string& text) { return HostStates::lv2ProcessorBlock ({ text.data(), text.size() }); }
} // namespace

TEST_F (Lv2Hosted, ABlockAtTheLimitStillLoadsAfterTheHostChangesEveryValue)
{
    // A session holding a block near the plug-in's limit on size (64 KiB) is loaded, every value
    // changed through the host's controls to the one whose text is longest, saved, and loaded again
    // as a host reopens the session: the plug-in must hold the changed values and save the same
    // block again.
    constexpr int maxBlockBytes = 64 * 1024;
    auto audio = noise (blockSize, 2);

    std::map<std::string, float> longestTexts;
    for (const auto& [id, longest] : StateBlocks::longestTexts())
        longestTexts[id] = longest.value;

    /** A new instance, run once, then the session with `text` as the processor's block loaded. */
    const auto load = [&] (Lv2Instance& instance, const std::string& text)
    {
        instance.run (audio);
        const auto session = saveState (host, instance);
        const auto crafted = HostStates::lv2WithProcessorBlock ({ session.data(), session.size() }, StateBlocks::fromText (text));
        ASSERT_GT (crafted.getSize(), 0u);
        restoreState (host, instance, crafted.toString().toStdString());
    };

    const auto expectEveryChangeToLoadBack = [&] (Lv2Instance& edited) -> size_t
    {
        const auto loaded = processorBlockIn (saveState (host, edited));
        edited.run (audio, patchSet (host.urids, longestTexts));
        edited.run (audio);
        const auto save = saveState (host, edited);
        const auto block = processorBlockIn (save);
        EXPECT_EQ (block.getSize(), 9 + StateBlocks::atLongestTexts (StateBlocks::textOf (loaded).toStdString()).size());

        Lv2Instance reopened (host);
        if (! reopened.isValid())
        {
            ADD_FAILURE() << "no instance to reopen the session in";
            return 0;
        }
        reopened.run (audio);
        restoreState (host, reopened, save);
        const auto announced = reopened.run (audio);
        for (const auto& [id, value] : longestTexts)
        {
            const auto it = announced.find (propertyUri (id.c_str()));
            EXPECT_TRUE (it != announced.end() && std::abs (it->second - value) < 1.0e-4f) << id << " did not come back";
        }

        const auto again = processorBlockIn (saveState (host, reopened));
        EXPECT_TRUE (again == block) << StateBlocks::difference (again, block);
        return block.getSize();
    };

    // Blocks whose saves reach the limit once every value has its longest text.
    size_t largestBlock = 0;
    for (const auto& c : StateBlocks::blocksWithTheMostRoomToGrow (maxBlockBytes))
    {
        SCOPED_TRACE (c.what);
        Lv2Instance edited (host);
        ASSERT_TRUE (edited.isValid());
        load (edited, c.text);
        const auto restored = edited.run (audio);
        for (const auto& [id, value] : c.expected)
        {
            const auto it = restored.find (propertyUri (id.c_str()));
            EXPECT_TRUE (it != restored.end() && std::abs (it->second - value) < 1.0e-4f) << id << ": the block was not applied";
        }

        largestBlock = std::max (largestBlock, expectEveryChangeToLoadBack (edited));
    }
    EXPECT_EQ (largestBlock, static_cast<size_t> (maxBlockBytes));

    // Blocks that fill the limit with the values they load: refused whole, or else the change
    // must still give a save that loads.
    for (const auto& text : StateBlocks::blocksThatFillTheLimit (maxBlockBytes))
    {
        SCOPED_TRACE ("a block of " + std::to_string (text.size() + 9) + " bytes, no room for longer texts");
        Lv2Instance edited (host);
        ASSERT_TRUE (edited.isValid());
        const auto before = processorBlockIn (saveState (host, edited));
        load (edited, text);
        edited.run (audio);

        if (processorBlockIn (saveState (host, edited)) != before)
            expectEveryChangeToLoadBack (edited);
    }
}

TEST_F (Lv2Hosted, HostLearnsEveryValueAfterInstantiationAndAfterRestore)
{
    auto audio = noise (blockSize, 1);

    // A new instance, asked for its values as a host's generic controls ask.
    Lv2Instance saved (host);
    ASSERT_TRUE (saved.isValid());
    expectAllTen (saved.run (audio, patchGet (host.urids)), &ParameterValues::initial);
    EXPECT_TRUE (saved.run (audio).empty()) << "announced again without a reason";

    // The host sets values and saves the session.
    std::map<std::string, float> values;
    for (const auto& p : parameters)
        values[p.id] = p.restored;
    saved.run (audio, patchSet (host.urids, values));
    saved.run (audio);

    const auto text = saveState (host, saved);
    ASSERT_FALSE (text.empty());

    // The session is loaded again: a new instance, then its state restored from the saved text.
    // It runs once before the restore, as Ardour runs a new instance to read its latency, so what
    // it announces next is what the restore announced.
    Lv2Instance reloaded (host);
    ASSERT_TRUE (reloaded.isValid());
    reloaded.run (audio);
    restoreState (host, reloaded, text);
    expectAllTen (reloaded.run (audio), &ParameterValues::restored);
    EXPECT_TRUE (reloaded.run (audio).empty()) << "announced again without a reason";
}
