# Google Benchmark, run by hand (never by ctest): configure a Release build with
# -DTESSALUNE_BENCHMARKS=ON, then run build/<dir>/TessaluneBenchmarks.
find_package (benchmark REQUIRED)

# Its own main sets up JUCE's GUI around the run, which painting the editor needs.
add_executable (TessaluneBenchmarks
    benchmarks/BenchmarkMain.cpp
    benchmarks/ProcessorBenchmarks.cpp
    benchmarks/StateBenchmarks.cpp
    benchmarks/EditorPaintBenchmarks.cpp)
tessalune_use_shared_code (TessaluneBenchmarks)
target_link_libraries (TessaluneBenchmarks PRIVATE benchmark::benchmark)
