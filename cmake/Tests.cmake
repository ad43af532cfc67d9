find_package (GTest REQUIRED)
include (GoogleTest)

# Test programs see what the plug-in's shared code sees (JUCE's headers and definitions) and link
# its static library, so that JUCE is compiled once and exactly one copy of it is linked.
function (tessalune_add_test_program name)
    add_executable (${name} ${ARGN})
    target_include_directories (${name} PRIVATE
        "${CMAKE_SOURCE_DIR}"
        $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${name} PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
    target_link_libraries (${name} PRIVATE
        Tessalune
        GTest::gtest
        GTest::gmock
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
endfunction()

tessalune_add_test_program (TessaluneTests
    tests/TestMain.cpp
    tests/processor/ParametersTest.cpp
    tests/processor/SweepEngineTest.cpp
    tests/processor/ProcessorTest.cpp
    tests/processor/SignalPathTest.cpp
    tests/processor/StateTest.cpp
    tests/editor/EditorTest.cpp
    tests/editor/LookAndFeelsTest.cpp)

gtest_discover_tests (TessaluneTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
