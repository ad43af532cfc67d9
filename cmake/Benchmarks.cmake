# Google Benchmark programs, run by hand (never by ctest): configure with -DTESSALUNE_BENCHMARKS=ON
# and a Release build, then run build/<dir>/TessaluneBenchmarks.
find_package (benchmark REQUIRED)

add_executable (TessaluneBenchmarks
    benchmarks/ProcessorBenchmarks.cpp)
target_include_directories (TessaluneBenchmarks PRIVATE
    "${CMAKE_SOURCE_DIR}"
    $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
target_compile_definitions (TessaluneBenchmarks PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
target_link_libraries (TessaluneBenchmarks PRIVATE
    Tessalune
    benchmark::benchmark
    benchmark::benchmark_main
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The editor's paint, in a program of its own: painting needs JUCE's GUI set up around the run,
# which the default benchmark main above does not do.
add_executable (TessaluneEditorBenchmarks
    benchmarks/EditorBenchmarkMain.cpp
    benchmarks/EditorPaintBenchmarks.cpp)
target_include_directories (TessaluneEditorBenchmarks PRIVATE
    "${CMAKE_SOURCE_DIR}"
    $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
target_compile_definitions (TessaluneEditorBenchmarks PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
target_link_libraries (TessaluneEditorBenchmarks PRIVATE
    Tessalune
    benchmark::benchmark
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
