set (CMAKE_CXX_STANDARD 17)
set (CMAKE_CXX_STANDARD_REQUIRED ON)
set (CMAKE_CXX_EXTENSIONS OFF)
set (CMAKE_EXPORT_COMPILE_COMMANDS ON)

if (NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set (CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

find_program (CCACHE_PROGRAM ccache)
if (CCACHE_PROGRAM)
    set (CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set (CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# One sanitizer set per build tree, applied to everything (JUCE included) so that instrumented and
# uninstrumented code never mix: "address,undefined" or "thread".
set (TESSALUNE_SANITIZE "" CACHE STRING "Sanitizers for the whole build: address,undefined | thread")
if (TESSALUNE_SANITIZE)
    add_compile_options (-fsanitize=${TESSALUNE_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options (-fsanitize=${TESSALUNE_SANITIZE})
    if (TESSALUNE_SANITIZE MATCHES "undefined")
        add_compile_options (-fno-sanitize-recover=undefined)
    endif()
endif()

# The fuzz targets (cmake/Fuzz.cmake) need clang's libFuzzer. The whole tree, JUCE included, then
# carries the fuzzer's coverage instrumentation, so that the fuzzer is steered through JUCE's XML
# parsing and value trees as well as our code; only the fuzz programs link libFuzzer itself, and the
# test programs of the same tree run as before. Without the address checks ("undefined" alone) the
# fuzzers run about half again as fast, for long runs by hand; the thread checker cannot join
# libFuzzer.
if (TESSALUNE_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT TESSALUNE_SANITIZE MATCHES "undefined"
        OR TESSALUNE_SANITIZE MATCHES "thread")
        message (FATAL_ERROR "TESSALUNE_FUZZ needs clang (CC=clang CXX=clang++) and "
                             "-DTESSALUNE_SANITIZE=address,undefined (or undefined alone)")
    endif()
    # What the fuzzers take no coverage from (see the file). The compiler reads it by name, and
    # ccache knows it by name only: a copy named after its contents makes every change of them a
    # change of the command line, which rebuilds what it must.
    set (_tessalune_ignorelist "${CMAKE_SOURCE_DIR}/fuzz/coverage-ignorelist.txt")
    file (MD5 "${_tessalune_ignorelist}" _tessalune_ignorelist_hash)
    set (_tessalune_ignorelist_copy "${CMAKE_BINARY_DIR}/coverage-ignorelist-${_tessalune_ignorelist_hash}.txt")
    configure_file ("${_tessalune_ignorelist}" "${_tessalune_ignorelist_copy}" COPYONLY)
    add_compile_options (-fsanitize=fuzzer-no-link "-fsanitize-coverage-ignorelist=${_tessalune_ignorelist_copy}")
endif()

# The tests compare the engine's output bit for bit with a reference written apart from it, and the
# built plug-ins' output with the engine as a host test program compiles it; both hold only while
# every build evaluates the same single-precision operations in the same order. The guards against
# values that are not finite need IEEE semantics too: never let the compiler fuse or reorder
# floating-point operations, nor assume finite math.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options (-ffp-contract=off -fno-fast-math)
endif()
