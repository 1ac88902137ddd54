// Record store speed: key lookups in a settings-sized set, and listing and writing in a
// set the size of a disk image. Run: build/bench/kavo_bench --benchmark_filter=Record
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/program_folder.h"
#include "storage/ezio.h"

namespace kavo {
namespace {

// A program folder of its own for the benchmark's record files.
std::string BenchHome() {
  static const std::string home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavo-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    setenv("KAVO_HOME", made ? made : "/tmp", 1);
    return std::string(made ? made : "/tmp");
  }();
  return home;
}

void WriteSet(const std::string& name, const std::string& text) {
  std::ofstream(BenchHome() + "/" + name + ".nvi", std::ios::binary) << text;
}

// 1,000 keys on the root line, as a user's settings file grows.
void BM_GetValueSettings(benchmark::State& state) {
  std::string text = "\r\n    :_Root_:>|";
  for (int i = 0; i < 1000; ++i)
    text += "key" + std::to_string(i) + ">value " + std::to_string(i) + "|";
  WriteSet("settings1000", text + "\r\n\r\n");
  SilentPrompter prompter;
  EzIO store(prompter, "bench");
  store.SetStreamAs("settings1000");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.GetValue("key500", "none"));
    benchmark::DoNotOptimize(store.GetValue("absent", "none"));  // the whole line is searched
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_GetValueSettings)->Unit(benchmark::kMicrosecond);

// An image-like set: a dictionary of folder names, one line per folder, ten files each.
std::string ImageText(int folders) {
  std::string header;
  for (int i = 1; i <= 1000; ++i) header += "|folder" + std::to_string(i);
  std::string text = header + "\r\n";
  for (int f = 0; f < folders; ++f) {
    text += "11  " + std::to_string(f % 1000 + 1) + "\\" + std::to_string((f / 7) % 1000 + 1) +
            "\\leaf" + std::to_string(f) + ">|";
    for (int e = 0; e < 10; ++e) text += "file" + std::to_string(e) + ".txt>|";
    text += "\r\n";
  }
  return text + "\r\n";
}

std::string PrepareImage(int folders) {
  const std::string name = "image" + std::to_string(folders);
  if (!std::filesystem::exists(BenchHome() + "/" + name + ".nvi"))
    WriteSet(name, ImageText(folders));
  return name;
}

std::string LastFolderKey(int folders) {
  const int f = folders - 1;
  return "folder" + std::to_string(f % 1000 + 1) + "\\folder" + std::to_string((f / 7) % 1000 + 1) +
         "\\leaf" + std::to_string(f);
}

// The listing of the last folder: the file is read to its end for the entries, then once more
// for the folders inside.
void BM_ListAllImageFullScan(benchmark::State& state) {
  const int folders = static_cast<int>(state.range(0));
  SilentPrompter prompter;
  EzIO store(prompter, "bench");
  store.SetStreamAs(PrepareImage(folders));
  const std::string key = LastFolderKey(folders);
  FolderListing listing;
  for (auto _ : state) benchmark::DoNotOptimize(store.ListAll(key, listing));
  state.SetComplexityN(folders);
}
BENCHMARK(BM_ListAllImageFullScan)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Writing one entry into the last folder line of a loaded body (no save).
void BM_RecordImage(benchmark::State& state) {
  const int folders = static_cast<int>(state.range(0));
  SilentPrompter prompter;
  EzIO store(prompter, "bench");
  store.SetStreamAs(PrepareImage(folders));
  const std::string key = LastFolderKey(folders) + "\\added.txt";
  int n = 0;
  for (auto _ : state) store.Record(key, std::to_string(++n));
  state.SetComplexityN(folders);
}
BENCHMARK(BM_RecordImage)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A new folder line placed by the grouping rule.
void BM_RecordNewFolderImage(benchmark::State& state) {
  const int folders = static_cast<int>(state.range(0));
  SilentPrompter prompter;
  EzIO store(prompter, "bench");
  store.SetStreamAs(PrepareImage(folders));
  int n = 0;
  for (auto _ : state) {
    store.Record("folder3\\folder9\\new" + std::to_string(++n) + "\\x.txt", "");
  }
  state.SetComplexityN(folders);
}
BENCHMARK(BM_RecordNewFolderImage)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavo
