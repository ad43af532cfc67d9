juce_add_plugin (Tessalune
    PRODUCT_NAME "Tessalune"
    COMPANY_NAME "Calverin"
    BUNDLE_ID "com.Calverin.Tessalune"
    AAX_IDENTIFIER "com.Calverin.Tessalune"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Brel
    PLUGIN_CODE Pliq
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    AAX_CATEGORY Effect
    LV2URI "${TESSALUNE_LV2_URI}"
    FORMATS ${TESSALUNE_FORMATS})

target_sources (Tessalune PRIVATE
    processor/Lv2ParameterAnnouncer.cpp
    processor/ParameterValueGuard.cpp
    processor/NumberReader.cpp
    processor/SavedState.cpp
    processor/SweepEngine.cpp
    processor/TessaluneAudioProcessor.cpp
    editor/LookAndFeels.cpp
    editor/RepaintTimer.cpp
    editor/TessaluneAudioProcessorEditor.cpp)

# The audio path's per-sample loops (the clippers, the mix) vectorise only when the compiler may
# evaluate their comparisons speculatively. We never enable floating-point traps, and the results
# stay the same bit for bit: the same IEEE operations, four samples at a time.
set_source_files_properties (processor/TessaluneAudioProcessor.cpp processor/SweepEngine.cpp
                             PROPERTIES COMPILE_OPTIONS -fno-trapping-math)

target_include_directories (Tessalune PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

target_compile_definitions (Tessalune PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Debian's JUCE falls back to the product name when this is missing, which the LV2 wrapper rejects.
    JucePlugin_LV2URI="${TESSALUNE_LV2_URI}"
    # Assertions reach juce::Logger, where the tests turn them into failures.
    $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

target_link_libraries (Tessalune
    PRIVATE
        # A strict XML parser that checks every saved-state block before JUCE's parser sees it.
        expat
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_cryptography
    PUBLIC
        TessaluneAssets
        # Debian's JUCE links these system libraries instead of bundling them.
        z png jpeg FLAC vorbis vorbisenc vorbisfile ogg
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Test, benchmark and fuzz programs see what the plug-in's shared code sees (JUCE's headers and
# definitions) and link its static library, so that JUCE is compiled once and exactly one copy of
# it is linked.
function (tessalune_use_shared_code target)
    target_include_directories (${target} PRIVATE
        "${CMAKE_SOURCE_DIR}"
        $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE
        Tessalune
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
endfunction()
