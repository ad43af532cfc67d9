# Google Benchmark, run by hand (never by ctest): configure a Release build with
# -DTESSALUNE_BENCHMARKS=ON, then run build/<dir>/TessaluneBenchmarks.
find_package (benchmark REQUIRED)

# Its own main sets up JUCE's GUI around the run, which painting the editor needs.
add_executable (TessaluneBenchmarks
    benchmarks/BenchmarkMain.cpp
    benchmarks/ProcessorBenchmarks.cpp
    benchmarks/EditorPaintBenchmarks.cpp)
target_include_directories (TessaluneBenchmarks PRIVATE
    "${CMAKE_SOURCE_DIR}"
    $<TARGET_PROPERTY:Tessalune,INCLUDE_DIRECTORIES>)
target_compile_definitions (TessaluneBenchmarks PRIVATE $<TARGET_PROPERTY:Tessalune,COMPILE_DEFINITIONS>)
target_link_libraries (TessaluneBenchmarks PRIVATE
    Tessalune
    benchmark::benchmark
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)
