# libFuzzer targets, built beside the test programs of a clang AddressSanitizer tree (see
# CompilerSetup.cmake for the instrumentation) and run by scripts/fuzz.sh; fuzz/README.md says how.

# Every fuzz program, so that a build can ask for just these.
add_custom_target (TessaluneFuzzers)

# Like the test programs: the plug-in's shared code and exactly one copy of JUCE, with
# libFuzzer's main added at link time only.
function (tessalune_add_fuzzer name)
    add_executable (${name} ${ARGN})
    target_include_directories (${name} PRIVATE
        "${CMAKE_SOURCE_DIR}"
        $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${name} PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
    target_link_libraries (${name} PRIVATE
        Tessalune
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
    target_link_options (${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies (TessaluneFuzzers ${name})
endfunction()

tessalune_add_fuzzer (TessaluneStateFuzzer fuzz/StateFuzzer.cpp)
tessalune_add_fuzzer (TessaluneAudioPathFuzzer fuzz/AudioPathFuzzer.cpp)
