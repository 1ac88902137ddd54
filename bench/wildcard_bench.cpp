// Wildcard matching speed over a drive's worth of names, and the folder-line pre-test of the
// lookup. Run: <build>/bench/kavo_bench --benchmark_filter=Wildcard
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "search/criteria.h"
#include "search/wildcard.h"

namespace kavo::search {
namespace {

// Enough names for a drive's worth; each benchmark iteration tests them all.
constexpr std::size_t kNameCount = 100000;
constexpr std::size_t kNamesPerLine = 40;  // entries on one folder line of an image

// Lower-case names such as "holiday_report 2019 (3).docx", from a fixed seed.
const std::vector<std::string>& Names() {
  // Built once, on first use; the fixed seed gives the same names on every run, so hit counts and
  // speeds compare between runs.
  static const std::vector<std::string> names = [] {
    const std::vector<std::string> words = {
        "holiday", "report", "invoice", "img",   "dsc",   "track", "setup",   "readme", "backup",
        "photo",   "final",  "draft",   "notes", "music", "video", "project", "data",   "log",
        "config",  "index",  "main",    "test",  "album", "scan",  "letter",  "budget", "thesis"};
    const std::vector<std::string> extensions = {".jpg", ".txt", ".mp3",  ".docx", ".pdf",
                                                 ".cpp", ".h",   ".png",  ".wma",  ".zip",
                                                 ".dll", ".exe", ".html", ".xml",  ""};
    std::mt19937 random(42);
    auto pick = [&](const std::vector<std::string>& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::vector<std::string> out;
    out.reserve(kNameCount);
    for (std::size_t i = 0; i < kNameCount; ++i) {
      std::string name = pick(words);
      // About half the names get a second word, joined by an underscore or a space.
      if (random() % 2) name += (random() % 2 ? "_" : " ") + pick(words);
      // About a third get a number from 0 to 2999.
      if (random() % 3 == 0) name += " " + std::to_string(random() % 3000);
      if (i % 5000 == 0) name += " rare";  // a few hits for "*rare*"
      out.push_back(name + pick(extensions));
    }
    return out;
  }();
  return names;
}

// The same names as folder lines: "name>123|name>456|...".
const std::vector<std::string>& FolderLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < Names().size(); ++i) {
      line += Names()[i] + ">" + std::to_string(i) + "|";
      // exchange hands the full line over and leaves line empty for the next 40 names.
      if ((i + 1) % kNamesPerLine == 0) out.push_back(std::exchange(line, {}));
    }
    // With 100000 names and 40 per line every line is full, so this adds nothing here; it keeps a
    // final short line if the counts change.
    if (!line.empty()) out.push_back(line);
    return out;
  }();
  return lines;
}

// DenseRange(0, 4) picks one of these five by index.
const char* const kPatterns[] = {"*.mp3", "*rare*", "*a*b*", "track##*", "*[0-9][0-9][0-9]*"};

void BM_WildcardNames(benchmark::State& state) {
  const CompiledPattern pattern(kPatterns[state.range(0)]);
  state.SetLabel(pattern.Source());
  std::size_t hits = 0;
  for (auto _ : state) {
    // hits builds up across iterations, and DoNotOptimize keeps the matching from being dropped as
    // unused.
    for (const std::string& name : Names()) hits += pattern.Matches(name) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Names().size()));
}
BENCHMARK(BM_WildcardNames)->DenseRange(0, 4);

void BM_WildcardFolderLines(benchmark::State& state) {
  const CompiledPattern pattern(kPatterns[state.range(0)]);
  state.SetLabel(pattern.Source());
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& line : FolderLines()) {
      // One test per folder line, yet items are counted per name, so the rate compares directly
      // with BM_WildcardNames.
      hits += pattern.MatchesSomePrefixBefore(line, '>') ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Names().size()));
}
BENCHMARK(BM_WildcardFolderLines)->DenseRange(0, 4);

// The full scan's name test: folding each name first, then the list of a smart expansion.
void BM_WildcardIsSearchMatch(benchmark::State& state) {
  // Two patterns joined by ';' into one list.
  const PatternList patterns = CompilePatterns("*.mp3;*.wma");
  std::size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& name : Names()) hits += IsSearchMatch(name, patterns) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Names().size()));
}
BENCHMARK(BM_WildcardIsSearchMatch);

}  // namespace
}  // namespace kavo::search
