find_package (GTest REQUIRED)
include (GoogleTest)

# Every test program, so that a sanitizer build can build just these.
add_custom_target (TessaluneTestPrograms)

function (tessalune_add_test_program name)
    add_executable (${name} ${ARGN})
    tessalune_use_shared_code (${name})
    target_link_libraries (${name} PRIVATE GTest::gtest GTest::gmock)
    add_dependencies (TessaluneTestPrograms ${name})
endfunction()

tessalune_add_test_program (TessaluneTests
    tests/TestMain.cpp
    tests/processor/ParametersTest.cpp
    tests/processor/SweepEngineTest.cpp
    tests/processor/ProcessorTest.cpp
    tests/processor/SignalPathTest.cpp
    tests/processor/NumberReaderTest.cpp
    tests/processor/StateTest.cpp
    tests/processor/ConcurrencyTest.cpp
    tests/processor/AaxClientRoleTest.cpp
    tests/processor/HostTransportTest.cpp
    tests/editor/EditorTest.cpp
    tests/editor/LookAndFeelsTest.cpp
    tests/editor/ValueLabelsTest.cpp)

gtest_discover_tests (TessaluneTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)

# Real windows and real input: every test process starts its own Xvfb (tests/support/XvfbServer)
# and drives it through XTest. X11's headers stay in tests/support/XTestConnection.cpp.
find_package (X11 REQUIRED)
if (NOT TARGET X11::Xtst)
    message (FATAL_ERROR "The GUI tests need the XTest library (libxtst-dev): run scripts/setup.sh")
endif()

tessalune_add_test_program (TessaluneGuiTests
    tests/gui/GuiTestMain.cpp
    tests/gui/EditorGestureTest.cpp
    tests/gui/StandaloneWindowTest.cpp
    tests/gui/TypedEntryTest.cpp
    tests/gui/ValueLabelGestureTest.cpp
    tests/support/BackgroundProcess.cpp
    tests/support/GuiTestSupport.cpp
    tests/support/XTestConnection.cpp
    tests/support/XvfbServer.cpp)
target_link_libraries (TessaluneGuiTests PRIVATE X11::X11 X11::Xtst)
target_compile_definitions (TessaluneGuiTests PRIVATE
    TESSALUNE_STANDALONE_PATH="$<TARGET_FILE:Tessalune_Standalone>"
    TESSALUNE_TEST_ARTEFACTS_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
add_dependencies (TessaluneGuiTests Tessalune_Standalone)
gtest_discover_tests (TessaluneGuiTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                      PROPERTIES TIMEOUT 300)

# Replaces malloc and pthread_mutex_lock to watch the audio thread, which the sanitizers' own
# replacements would fight with: built in plain builds only.
if (NOT TESSALUNE_SANITIZE)
    tessalune_add_test_program (TessaluneRealtimeTests
        tests/TestMain.cpp
        tests/realtime/AllocationCounter.cpp
        tests/realtime/AudioThreadTest.cpp)
    target_link_libraries (TessaluneRealtimeTests PRIVATE ${CMAKE_DL_LIBS})
    gtest_discover_tests (TessaluneRealtimeTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()

# The built VST3 and LV2 plug-ins, loaded by hosts: JUCE's own hosting code and our lilv host, each in
# a program of its own (a host must not share the plug-in's copy of JUCE), and lilv's command-line
# tools.
if (NOT TESSALUNE_SANITIZE AND TARGET Tessalune_VST3 AND TARGET Tessalune_LV2)
    # A private HOME, so that plug-ins a user installed in ~/.lv2 or ~/.vst3 are never picked up.
    set (_tessalune_host_home "${CMAKE_BINARY_DIR}/host-home")
    file (MAKE_DIRECTORY "${_tessalune_host_home}")

    # A host program: its sources, the engine (to compute what the plug-in must output), GoogleTest
    # and the minimum of JUCE; it runs once the plug-ins it loads are built.
    function (tessalune_add_host_test_program name)
        add_executable (${name} tests/TestMain.cpp processor/SweepEngine.cpp ${ARGN})
        target_include_directories (${name} PRIVATE "${CMAKE_SOURCE_DIR}")
        target_compile_definitions (${name} PRIVATE
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_STANDALONE_APPLICATION=1
            $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
            TESSALUNE_LV2_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:Tessalune_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
        target_link_libraries (${name} PRIVATE
            GTest::gtest
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)
        add_dependencies (${name} Tessalune_VST3 Tessalune_LV2)
        add_dependencies (TessaluneTestPrograms ${name})
        gtest_discover_tests (${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                              PROPERTIES LABELS hosts ENVIRONMENT "HOME=${_tessalune_host_home}")
    endfunction()

    # JUCE's VST3 and LV2 hosts, as a DAW built on JUCE loads the plug-ins.
    tessalune_add_host_test_program (TessaluneHostTests tests/hosts/PluginHostTest.cpp)
    target_compile_definitions (TessaluneHostTests PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        # Hosted LV2 parameters have URI identifiers, far longer than AAX allows; irrelevant to a host.
        JUCE_DISABLE_CAUTIOUS_PARAMETER_ID_CHECKING=1
        TESSALUNE_VST3_PATH="$<GENEX_EVAL:$<TARGET_PROPERTY:Tessalune_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    target_link_libraries (TessaluneHostTests PRIVATE
        juce::juce_audio_processors
        z png jpeg FLAC vorbis vorbisenc vorbisfile ogg ${CMAKE_DL_LIBS})

    # Our own small LV2 host on lilv, which drives the plug-in as jalv and Ardour do: a transport
    # position only when the transport changes, parameter values read from the notify output.
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (LILV REQUIRED IMPORTED_TARGET lilv-0)
    tessalune_add_host_test_program (TessaluneLv2HostTests tests/hosts/Lv2HostTest.cpp)
    target_compile_definitions (TessaluneLv2HostTests PRIVATE TESSALUNE_LV2_URI="${TESSALUNE_LV2_URI}")
    target_link_libraries (TessaluneLv2HostTests PRIVATE PkgConfig::LILV juce::juce_audio_basics juce::juce_events z)

    add_test (NAME LilvTools.DescribeAndRunTheLv2Plugin
              COMMAND "${CMAKE_SOURCE_DIR}/tests/hosts/lilv-check.sh"
                      "$<GENEX_EVAL:$<TARGET_PROPERTY:Tessalune_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>" "${TESSALUNE_LV2_URI}")
    set_tests_properties (LilvTools.DescribeAndRunTheLv2Plugin PROPERTIES LABELS hosts ENVIRONMENT "HOME=${_tessalune_host_home}")
endif()
