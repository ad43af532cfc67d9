# JUCE comes from outside the clone: scripts/fetch-juce.sh unpacks Debian's juce 8.0.6 source into
# ~/.cache/tessalune; point TESSALUNE_JUCE_DIR at any other JUCE 8 tree to build against that one.
set (_tessalune_default_juce "$ENV{HOME}/.cache/tessalune/juce-8.0.6")
if (DEFINED ENV{TESSALUNE_CACHE})
    set (_tessalune_default_juce "$ENV{TESSALUNE_CACHE}/juce-8.0.6")
endif()
set (TESSALUNE_JUCE_DIR "${_tessalune_default_juce}" CACHE PATH "JUCE 8 source tree")

if (NOT EXISTS "${TESSALUNE_JUCE_DIR}/CMakeLists.txt")
    message (FATAL_ERROR "No JUCE tree at ${TESSALUNE_JUCE_DIR}: run scripts/setup.sh first, "
                         "or pass -DTESSALUNE_JUCE_DIR=<JUCE 8 tree>.")
endif()

add_subdirectory ("${TESSALUNE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

set (TESSALUNE_FORMATS VST3 LV2 Standalone)

# AAX needs JUCE's bundled AAX SDK, which Debian's tree does not carry, and a platform the SDK
# supports (Windows, macOS).
set (_tessalune_aax_sdk "${TESSALUNE_JUCE_DIR}/modules/juce_audio_plugin_client/AAX/SDK")
if (EXISTS "${_tessalune_aax_sdk}/Interfaces/ACF" AND CMAKE_SYSTEM_NAME MATCHES "Windows|Darwin")
    list (APPEND TESSALUNE_FORMATS AAX)
    message (STATUS "Tessalune: AAX SDK found, building AAX")
endif()

# An AAX SDK kept elsewhere can be named explicitly; JUCE otherwise uses the one it bundles.
set (TESSALUNE_AAX_SDK "" CACHE PATH "AAX SDK to use instead of the one bundled with JUCE")
if (TESSALUNE_AAX_SDK AND CMAKE_SYSTEM_NAME MATCHES "Windows|Darwin")
    juce_set_aax_sdk_path ("${TESSALUNE_AAX_SDK}")
    list (APPEND TESSALUNE_FORMATS AAX)
    list (REMOVE_DUPLICATES TESSALUNE_FORMATS)
endif()
