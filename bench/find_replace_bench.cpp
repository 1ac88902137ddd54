// Replace All in a text preview's worth of text, ignoring case. A first letter whose other case
// never occurs in the text was once scanned for to the end at every match, which made Replace
// All quadratic. Run: <build>/bench/kavo_bench --benchmark_filter=FindReplace
#include <benchmark/benchmark.h>

#include <string>

#include "storage/find_replace.h"

namespace kavo {
namespace {

// Lines of prose up to `bytes`; "fox" appears once a line, "Fox" never.
std::string Prose(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += "The quick brown fox jumps over the lazy dog, again.\n";
  return text;
}

// range(0): text size in KiB; range(1): the flags.
void BM_FindReplaceAll(benchmark::State& state) {
  const std::string text = Prose(static_cast<std::size_t>(state.range(0)) * 1024);
  const int flags = static_cast<int>(state.range(1));
  for (auto _ : state) {
    FindReplaceResult result =
        FindReplaceText(text, 0, "fox", "wolf", flags, FindMode::kReplaceAll);
    benchmark::DoNotOptimize(result.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindReplaceAll)
    ->ArgsProduct({{512, 1024, 2048, 4096}, {0, kFindMatchCase}})
    ->Unit(benchmark::kMillisecond);

// Every "e" of the text ignoring case: a match every few bytes.
void BM_FindReplaceAllDense(benchmark::State& state) {
  const std::string text = Prose(static_cast<std::size_t>(state.range(0)) * 1024);
  for (auto _ : state) {
    FindReplaceResult result = FindReplaceText(text, 0, "e", "E", 0, FindMode::kReplaceAll);
    benchmark::DoNotOptimize(result.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindReplaceAllDense)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavo
