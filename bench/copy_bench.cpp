// Copying a tree of about 1 GB of mixed file sizes within one file system: the file
// operations' copy against `cp -r` on the same data, run after run in turn, warm cache.
// Prints min / median / max seconds of each and the ratio of the medians.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/file_operations.h"
#include "platform/progress.h"
#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The drive name that main maps onto the work folder through KAVO_DRIVES, so the file operations
// can address the data as "K:\data" while cp uses host paths.
constexpr char kDrive[] = "K:";

struct Args {
  std::string folder;  // where the data and the copies go
  // ParseArgs clamps this to at least 1, so SpreadOf never gets an empty vector.
  int runs = 5;
  int megabytes = 1024;
};

// Sizes as a user's folders have them: many small files, some photos and songs, a few videos.
struct SizeClass {
  // The three shares add up to 100, so the classes together aim at the whole `megabytes`.
  int sharePercent;  // of the bytes
  std::size_t minBytes;
  std::size_t maxBytes;
};
// With 1024 MB the videos aim at 512 MB, and at 64 to 160 MB each that comes to a handful of
// files.
constexpr SizeClass kClasses[] = {
    {15, 1 << 10, 64 << 10},   // documents, sources
    {35, 1 << 20, 8 << 20},    // photos, songs
    {50, 64 << 20, 160 << 20}, // videos
};

// The block is filled once from the fixed seed 7, so its bytes are the same on every run; only the
// start offsets taken from `random` differ.
void WriteFile(const fs::path& path, std::size_t bytes, std::mt19937_64& random) {
  static std::vector<char> block = [] {
    std::vector<char> data(1 << 20);
    std::mt19937_64 fill(7);
    for (char& c : data) c = static_cast<char>(fill());
    return data;
  }();
  std::ofstream out(path, std::ios::binary);
  std::size_t left = bytes;
  while (left > 0) {
    const std::size_t take = std::min(left, block.size());
    // A varied start so that no two files are the same.
    const std::size_t from = random() % (block.size() - take + 1);
    out.write(block.data() + from, static_cast<std::streamsize>(take));
    left -= take;
  }
}

// The seed 42 gives the same tree every time it is made. Each class overshoots its target by at
// most one file, and the returned total counts that overshoot.
std::uint64_t MakeData(const fs::path& root, int megabytes) {
  std::mt19937_64 random(42);
  std::uint64_t total = 0;
  int folder = 0;
  for (const SizeClass& sizes : kClasses) {
    // The product is formed in 64 bits before the division: 1024 × 1048576 × 35 / 100 = 375809638
    // bytes.
    const std::uint64_t target = std::uint64_t(megabytes) * (1 << 20) * sizes.sharePercent / 100;
    std::uint64_t made = 0;
    for (int n = 0; made < target; ++n) {
      // `n` restarts at 0 for each class, but `folder` keeps counting, so the repeated file names
      // land in fresh folders.
      if (n % 200 == 0) fs::create_directories(root / ("folder " + std::to_string(++folder)));
      const std::size_t bytes =
          sizes.minBytes + random() % (sizes.maxBytes - sizes.minBytes + 1);
      WriteFile(root / ("folder " + std::to_string(folder)) / ("file " + std::to_string(n)),
                bytes, random);
      made += bytes;
    }
    total += made;
  }
  return total;
}

double CopyWithCp(const fs::path& from, const fs::path& to) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Main removes "by cp" after every run, so the target never exists here and cp creates it as
    // the copy itself rather than nesting "data" inside it.
    execlp("cp", "cp", "-r", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    // If exec fails, the child exits with 127, which the parent reports as a failed copy.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cp -r failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Any conflict or error stops the operation, so a run either copies everything or ends the bench.
class NoQuestions final : public kavo::fileops::ConflictAsker, public kavo::fileops::ErrorAsker {
 public:
  kavo::fileops::ConflictAnswer Ask(const kavo::fileops::Conflict&) override {
    return {kavo::fileops::ConflictChoice::kStop, false};
  }
  kavo::fileops::ErrorChoice Ask(std::string_view path, const std::error_code& error) override {
    std::fprintf(stderr, "copy failed at %.*s: %s\n", static_cast<int>(path.size()), path.data(),
                 error.message().c_str());
    return kavo::fileops::ErrorChoice::kStop;
  }
};

// One item is passed, so the front item's outcome decides success. Main creates the target folder
// first, and the copy goes into it.
double CopyWithFileOperations(std::string_view logicalFrom, std::string_view logicalTo) {
  NoQuestions questions;
  kavo::Progress progress;
  const auto start = Clock::now();
  const kavo::fileops::OperationResult result = kavo::fileops::TransferItems(
      {std::string(logicalFrom)}, logicalTo, kavo::platform::TransferMode::kCopy, questions,
      questions, progress);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (result.stopped || result.items.empty() ||
      result.items.front().outcome != kavo::fileops::ItemOutcome::kDone) {
    std::fprintf(stderr, "the file operations' copy failed\n");
    std::exit(1);
  }
  return seconds;
}

void Remove(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  // Pending writes are flushed here, outside the timed copies.
  sync();
}

struct Spread {
  double min, median, max;
};
// Sorts a copy. With an even count the median is the upper middle one: 4 runs give index 2.
Spread SpreadOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds.front(), seconds[seconds.size() / 2], seconds.back()};
}

bool ParseArgs(int argc, char** argv, Args& args) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--folder") {
      args.folder = argv[i + 1];
    } else if (name == "--runs") {
      args.runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (name == "--megabytes") {
      args.megabytes = std::max(1, std::atoi(argv[i + 1]));
    } else {
      return false;
    }
  }
  // Arguments come in name and value pairs, so a lone trailing name fails: "--runs" alone gives
  // argc 2 and false.
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!ParseArgs(argc, argv, args)) {
    std::fprintf(stderr, "usage: copy_bench [--folder DIR] [--runs N] [--megabytes N]\n");
    return 2;
  }
  if (args.folder.empty()) {
    char pattern[] = "/tmp/copy_bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    args.folder = pattern;
  }
  const fs::path root = args.folder;
  setenv("KAVO_DRIVES", (std::string(kDrive) + "=" + root.string() + ":HD").c_str(), 1);
  const fs::path data = root / "data";
  // An existing data folder is reused as it is, and `--megabytes` then has no effect.
  if (!fs::exists(data)) {
    fs::create_directories(data);
    std::printf("made %.0f MB in %s\n", double(MakeData(data, args.megabytes)) / (1 << 20),
                data.c_str());
  }
  std::vector<double> cp;
  std::vector<double> ours;
  for (int run = 0; run < args.runs; ++run) {
    // Both copies run in each round in turn, so they see a similar cache state.
    cp.push_back(CopyWithCp(data, root / "by cp"));
    Remove(root / "by cp");
    fs::create_directories(root / "by us");
    ours.push_back(CopyWithFileOperations(std::string(kDrive) + "\\data",
                                          std::string(kDrive) + "\\by us"));
    Remove(root / "by us");
  }
  const Spread a = SpreadOf(cp);
  const Spread b = SpreadOf(ours);
  std::printf("%-16s %8s %8s %8s\n", "seconds", "min", "median", "max");
  std::printf("%-16s %8.2f %8.2f %8.2f\n", "cp -r", a.min, a.median, a.max);
  std::printf("%-16s %8.2f %8.2f %8.2f\n", "TransferItems", b.min, b.median, b.max);
  // A ratio above 1 means the file operations took longer than cp.
  std::printf("ratio of medians: %.2f\n", b.median / a.median);
  return 0;
}
