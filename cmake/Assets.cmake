# The skin and the two fonts, compiled into the plug-in; the code reaches them as
# TessaluneAssets::DMSansRegular_ttf, DMSansBold_ttf and Tessalune_Skin_png with their byte counts.
juce_add_binary_data (TessaluneAssets
    HEADER_NAME TessaluneAssets.h
    NAMESPACE TessaluneAssets
    SOURCES
        "${CMAKE_SOURCE_DIR}/resources/DMSans-Regular.ttf"
        "${CMAKE_SOURCE_DIR}/resources/DMSans-Bold.ttf"
        "${CMAKE_SOURCE_DIR}/resources/Tessalune Skin.png")

set_target_properties (TessaluneAssets PROPERTIES POSITION_INDEPENDENT_CODE ON)
