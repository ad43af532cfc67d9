# libFuzzer targets, built beside the test programs of a clang AddressSanitizer tree (see
# CompilerSetup.cmake for the instrumentation) and run by scripts/fuzz.sh; fuzz/README.md says how.

# Every fuzz program, so that a build can ask for just these.
add_custom_target (TessaluneFuzzers)

# Linked like the test programs, with libFuzzer's main added at link time only.
function (tessalune_add_fuzzer name)
    add_executable (${name} ${ARGN})
    tessalune_use_shared_code (${name})
    target_link_options (${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies (TessaluneFuzzers ${name})
endfunction()

tessalune_add_fuzzer (TessaluneStateFuzzer fuzz/StateFuzzer.cpp)
tessalune_add_fuzzer (TessaluneAudioPathFuzzer fuzz/AudioPathFuzzer.cpp)
