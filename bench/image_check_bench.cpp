// What the damage check of a disk image costs a search: the same image searched with the
// lookup alone and with the lookup followed by the check (the info file's length against the
// prefixes, and every match's info line), for a search with few matches and one with many.
// A checksum of both files, the check this one stands in for, is timed beside them.
//
//   build/bench/kavo_bench --benchmark_filter=ImageCheck
//
// The image is of a tree the bench makes (KAVO_BENCH_FILES files, default 100,000, in folders
// of 50) or, with KAVO_BENCH_TREE, of that folder (for example one made by make_tree.py).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "search/image_builder.h"
#include "search/image_check.h"
#include "search/image_lookup.h"
#include "search/search_driver.h"
#include "storage/ezio.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kImage = "Archives\\HD\\B";
constexpr int kFilesPerFolder = 50;

std::string MakeTemp(const char* pattern) {
  std::string path = (fs::temp_directory_path() / pattern).string();
  const char* made = mkdtemp(path.data());
  return made ? std::string(made) : std::string();
}

// A tree of `files` empty files named like a desktop's, 50 to a folder, two levels deep.
std::string MakeTree(int files) {
  const std::string root = MakeTemp("kavo-check-tree-XXXXXX");
  static const char* kWords[] = {"report", "photo", "track", "notes", "invoice", "draft"};
  static const char* kExtensions[] = {".txt", ".jpg", ".mp3", ".pdf", ".doc", ".log", ".html"};
  for (int i = 0; i < files; ++i) {
    const int folder = i / kFilesPerFolder;
    const fs::path dir = fs::path(root) / ("group" + std::to_string(folder / 40)) /
                         ("folder" + std::to_string(folder));
    if (i % kFilesPerFolder == 0) fs::create_directories(dir);
    std::ofstream(dir / (std::string(kWords[i % 6]) + std::to_string(i) + kExtensions[i % 7]));
  }
  return root;
}

// Builds the image once per run; the image files stay for every benchmark and go at exit,
// with the tree the bench made.
struct Image {
  std::uint64_t recordBytes = 0;
  std::uint64_t infoBytes = 0;
  std::string home = MakeTemp("kavo-check-home-XXXXXX");
  std::string madeTree;

  Image() {
    setenv("KAVO_HOME", home.c_str(), 1);
    const char* given = getenv("KAVO_BENCH_TREE");
    const char* files = getenv("KAVO_BENCH_FILES");
    if (!given) madeTree = MakeTree(files ? atoi(files) : 100000);
    const std::string tree = given ? std::string(given) : madeTree;
    setenv("KAVO_DRIVES", ("B:=" + tree + ":HD").c_str(), 1);
    platform::ReloadDrives();
    SilentPrompter prompter;
    UtilityContext context(prompter);
    EzIO zio(prompter, "bench");
    Progress progress;
    search::BuildImage(zio, context, "B:\\", {}, progress);
    const search::ImageFiles image = search::ImageFiles::Named(kImage);
    recordBytes = platform::FileSize(image.Record()).value_or(0);
    infoBytes = platform::FileSize(image.Info()).value_or(0);
  }
  ~Image() {
    std::error_code ec;
    fs::remove_all(home, ec);
    if (!madeTree.empty()) fs::remove_all(madeTree, ec);
  }
};

const Image& TheImage() {
  static const Image image;
  return image;
}

// One image search as the search driver makes it: a locked store, folder codes kept.
void Search(benchmark::State& state, const char* patterns, bool check) {
  const Image& built = TheImage();
  SilentPrompter prompter;
  EzIO sio(prompter, "bench");
  sio.SetStreamAs(kImage, 0);
  sio.SetLocked(true);
  const search::ImageFiles image = search::ImageFiles::Named(kImage);
  search::FindOptions options;
  options.shortPath = true;
  std::size_t matches = 0;
  for (auto _ : state) {
    const search::FindResult found = search::Find(sio, {}, patterns, options);
    matches = found.matches.size();
    if (check && !search::FoundAnswerFits(image, found)) state.SkipWithError("image is damaged");
    benchmark::DoNotOptimize(found.matches.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["record_MB"] = static_cast<double>(built.recordBytes) / 1e6;
  state.counters["info_MB"] = static_cast<double>(built.infoBytes) / 1e6;
}

void BM_ImageCheckFewMatchesWithout(benchmark::State& state) {
  Search(state, "*report123*", false);
}
void BM_ImageCheckFewMatchesWith(benchmark::State& state) { Search(state, "*report123*", true); }
void BM_ImageCheckManyMatchesWithout(benchmark::State& state) { Search(state, "*.txt", false); }
void BM_ImageCheckManyMatchesWith(benchmark::State& state) { Search(state, "*.txt", true); }
BENCHMARK(BM_ImageCheckFewMatchesWithout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCheckFewMatchesWith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCheckManyMatchesWithout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCheckManyMatchesWith)->Unit(benchmark::kMillisecond);

// The check alone, on the answer of the search with many matches: its share of the search is
// this time over the lookup's (the pair above carries the machine's noise twice).
void BM_ImageCheckAloneManyMatches(benchmark::State& state) {
  TheImage();
  SilentPrompter prompter;
  EzIO sio(prompter, "bench");
  sio.SetStreamAs(kImage, 0);
  sio.SetLocked(true);
  search::FindOptions options;
  options.shortPath = true;
  const search::FindResult found = search::Find(sio, {}, "*.txt", options);
  const search::ImageFiles image = search::ImageFiles::Named(kImage);
  for (auto _ : state) benchmark::DoNotOptimize(search::FoundAnswerFits(image, found));
  state.counters["matches"] = static_cast<double>(found.matches.size());
}
BENCHMARK(BM_ImageCheckAloneManyMatches)->Unit(benchmark::kMillisecond);

struct CountingSink final : search::SearchResultSink {
  std::size_t rows = 0;
  void Deliver(std::vector<search::ResultRow> batch) override { rows += batch.size(); }
};

// The whole search the check is part of, as `kavo find .txt --in B:\` runs it: lookup,
// check and result rows. The check's share of it is the time above over this one.
void BM_ImageCheckWholeSearchManyMatches(benchmark::State& state) {
  TheImage();
  SilentPrompter prompter;
  EzIO settings(prompter, "bench");
  EzIO sio(prompter, "bench");
  search::SearchRequest request;
  request.text = ".txt";
  request.place = "B:\\";
  request.options.selectedFolderOnly = true;
  request.remember = false;
  std::size_t rows = 0;
  for (auto _ : state) {
    CountingSink sink;
    Progress progress;
    const search::SearchOutcome outcome = search::RunSearch(request, settings, sio, sink, progress);
    if (outcome.status != search::SearchStatus::kDone) state.SkipWithError("search failed");
    rows = sink.rows;
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ImageCheckWholeSearchManyMatches)->Unit(benchmark::kMillisecond);

// The rejected alternative: a 64-bit FNV-1a over both files, as a checksum check would read
// them on every search.
void BM_ImageCheckWholeFileChecksum(benchmark::State& state) {
  TheImage();
  const search::ImageFiles image = search::ImageFiles::Named(kImage);
  for (auto _ : state) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string& path : {image.Record(), image.Info()}) {
      std::error_code ec;
      const platform::MappedFile file = platform::MappedFile::Open(path, ec, true);
      for (const char c : file.Text()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      }
    }
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_ImageCheckWholeFileChecksum)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavo
