// Splitting speed: a 256 MB file cut into 10 MB fragments, streamed through the read blocks.
// Run: build/bench/kavo_bench --benchmark_filter=Split
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileops/file_split.h"
#include "platform/drive_table.h"

namespace kavo {
namespace {

constexpr std::size_t kSourceBytes = 256u << 20;
constexpr std::int64_t kFragmentBytes = 10 * 1000 * 1000;

std::string& DriveRoot() {
  static std::string root;
  return root;
}

// 256 MB must not outlive the run.
void RemoveDrive() {
  std::error_code ignored;
  if (!DriveRoot().empty()) std::filesystem::remove_all(DriveRoot(), ignored);
}

// A drive S: of its own (a temp folder) holding the source file; made once.
std::string BenchDrive() {
  static const std::string drive = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavo-split-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) return std::string();
    const std::string root = made;
    DriveRoot() = root;
    std::atexit(RemoveDrive);
    setenv("KAVO_DRIVES", ("S:=" + root + ":HD").c_str(), 1);
    platform::ReloadDrives();
    std::ofstream out(root + "/source.bin", std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    for (std::size_t done = 0; done < kSourceBytes; done += block.size()) out << block;
    return root;
  }();
  return drive;
}

void BM_SplitFile(benchmark::State& state) {
  const std::string root = BenchDrive();
  if (root.empty()) {
    state.SkipWithError("no temp folder");
    return;
  }
  SilentPrompter prompter;  // answers the question with Yes
  for (auto _ : state) {
    Progress progress;
    const fileops::SplitResult result =
        fileops::SplitFile("S:\\source.bin", "S:\\parts", kFragmentBytes, prompter, progress);
    if (result.outcome != fileops::SplitOutcome::kDone) state.SkipWithError("split failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSourceBytes));
  std::error_code ignored;
  std::filesystem::remove_all(root + "/parts", ignored);
}
BENCHMARK(BM_SplitFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kavo
