// How fast the browser window lists a folder of 100,000 files, and whether it stays
// responsive meanwhile. Not a unit test: it prints a table of times for a person to read.
//
//   folder_listing_bench [--folder PATH] [--files N] [--runs N] [--cold] [--window-only]
//
// Without --folder it fills a temp folder (kept for the next run, the path is printed); with
// --folder it lists PATH, filling it first when it is empty. --cold drops the page cache
// before the first run (root only). --window-only leaves out the core steps' table (for a
// profiler run that should see the window's threads alone).

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/enumerate.h"
#include "search/place_listing.h"
#include "storage/prompter.h"
#include "window/browser_window.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDriveLetter = 'K';
constexpr char kWarmUpLetter = 'L';   // a small folder of the same kinds of files
constexpr int kTickMs = 5;            // the responsiveness probe's period
constexpr int kGiveUpMs = 60 * 1000;  // a listing that never finishes must not hang the bench

struct Args {
  std::string folder;
  int files = 100000;
  int runs = 5;
  bool cold = false;
  bool windowOnly = false;
};

std::optional<Args> ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--folder" && hasValue) {
      args.folder = argv[++i];
    } else if (word == "--files" && hasValue) {
      args.files = std::atoi(argv[++i]);
    } else if (word == "--runs" && hasValue) {
      args.runs = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--cold") {
      args.cold = true;
    } else if (word == "--window-only") {
      args.windowOnly = true;
    } else {
      return std::nullopt;
    }
  }
  return args;
}

// --- The fixture folder ----------------------------------------------------------------------

// Names as people's folders hold them: camera shots, documents with dates and versions,
// music tracks, logs, sources; mixed case, blanks and a few names without an extension.
std::string MakeName(int i, std::mt19937& random) {
  static constexpr std::array<const char*, 8> kWords = {"Report", "invoice", "Holiday", "notes",
                                                        "Budget", "meeting", "draft",   "Scan"};
  const auto word = [&] { return std::string(kWords[random() % kWords.size()]); };
  char number[16];
  std::snprintf(number, sizeof number, "%05d", i);
  switch (i % 8) {
    case 0:
    case 1:
      return "IMG_2023" + std::string(number) + ".jpg";
    case 2:
      return word() + " " + number + " (final).pdf";
    case 3:
      return word() + "_" + word() + "_" + number + ".docx";
    case 4:
      return "Track " + std::string(number) + " - " + word() + ".mp3";
    case 5:
      return word() + "-" + number + ".txt";
    case 6:
      return "build_" + std::string(number) + ".log";
    default:
      return i % 16 == 7 ? word() + number : "module_" + std::string(number) + ".cpp";
  }
}

// Files with sizes set but no data written (sparse), so filling takes seconds, not minutes.
bool FillFolder(const fs::path& folder, int files) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::mt19937 random(42);
  for (int i = 0; i < files; ++i) {
    const fs::path file = folder / MakeName(i, random);
    if (!std::ofstream(file, std::ios::binary)) return false;
    fs::resize_file(file, random() % (4 << 20), ec);
  }
  for (int i = 0; i < 40; ++i) fs::create_directories(folder / ("Folder " + std::to_string(i)));
  return true;
}

// One file of each kind the fixture holds, and a folder.
bool FillWarmUpFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder / "Folder", ec);
  for (const char* name : {"a.jpg", "a.pdf", "a.docx", "a.mp3", "a.txt", "a.log", "a.cpp", "a"}) {
    if (!std::ofstream(folder / name)) return false;
  }
  return true;
}

bool IsEmptyOrMissing(const fs::path& folder) {
  std::error_code ec;
  return !fs::exists(folder, ec) || fs::is_empty(folder, ec);
}

std::string MakeTempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void DropPageCache() {
  sync();
  std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

// --- One listing in a fresh window ------------------------------------------------------------

struct Sample {
  double firstRows = -1;     // ms from OpenFolder to the first rows in the model
  double firstPaint = -1;    // ms to the first paint of the list after those rows
  double complete = -1;      // ms to ListingFinished
  double largestGap = 0;     // ms, the longest wait between two ticks of the probe timer
  double longestInsert = 0;  // ms, the longest insertion of one batch into the model and view
  int rows = 0;
};

// Notes the first paint of the item list's viewport once rows are there.
class PaintWatch : public QObject {
 public:
  PaintWatch(const QElapsedTimer& clock, const Sample& sample, double& firstPaint)
      : clock_(clock), sample_(sample), firstPaint_(firstPaint) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && sample_.rows > 0 && firstPaint_ < 0) {
      firstPaint_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const QElapsedTimer& clock_;
  const Sample& sample_;
  double& firstPaint_;
};

// The widget the rows are painted on: the item list is either a view itself or a holder of
// several views that says which one shows.
template <typename List>
QWidget* RowsViewport(List* list) {
  if constexpr (requires { list->viewport(); }) {
    return list->viewport();
  } else {
    return list->Current()->viewport();
  }
}

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Lists `place` in a fresh window; with `warmUp`, that place is listed first, so the window's
// own files (icons, file types) are read before the clock starts.
Sample ListOnce(const std::string& place, const std::string& warmUp = {}) {
  Sample sample;
  kavo::window::BrowserWindow window;
  window.show();
  if (!warmUp.empty()) {
    QEventLoop listed;
    QObject::connect(&window, &kavo::window::BrowserWindow::ListingFinished, &listed,
                     &QEventLoop::quit);
    QTimer::singleShot(kGiveUpMs, &listed, &QEventLoop::quit);
    window.OpenFolder(warmUp);
    listed.exec();
  }
  QEventLoop settle;  // let the window map and paint before the clock starts
  QTimer::singleShot(100, &settle, &QEventLoop::quit);
  settle.exec();

  QElapsedTimer clock;
  PaintWatch watch(clock, sample, sample.firstPaint);
  QWidget* viewport = RowsViewport(window.ItemList());
  viewport->installEventFilter(&watch);
  double insertStart = 0;
  QObject::connect(window.Items(), &QAbstractItemModel::rowsAboutToBeInserted, &window,
                   [&] { insertStart = Ms(clock); });
  // Connected after the view's own slot, so the time includes the view's work.
  QObject::connect(window.Items(), &QAbstractItemModel::rowsInserted, &window,
                   [&](const QModelIndex&, int first, int last) {
                     const double now = Ms(clock);
                     if (sample.rows == 0) sample.firstRows = now;
                     sample.rows += last - first + 1;
                     sample.longestInsert = std::max(sample.longestInsert, now - insertStart);
                   });
  QEventLoop loop;
  double lastTick = 0;
  QObject::connect(&window, &kavo::window::BrowserWindow::ListingFinished, &loop, [&] {
    sample.complete = Ms(clock);
    // The wait since the last tick counts too: the probe may not tick again before the end.
    sample.largestGap = std::max(sample.largestGap, sample.complete - lastTick);
    loop.quit();
  });
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const double now = Ms(clock);
    sample.largestGap = std::max(sample.largestGap, now - lastTick);
    lastTick = now;
  });
  QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);

  clock.start();
  probe.start(kTickMs);
  window.OpenFolder(place);
  loop.exec();
  probe.stop();
  // A paint still pending after the last rows counts too.
  QEventLoop paint;
  QTimer::singleShot(50, &paint, &QEventLoop::quit);
  paint.exec();
  viewport->removeEventFilter(&watch);
  return sample;
}

// --- The core's steps, without a window -------------------------------------------------------

double TimeMs(const std::function<void()>& step) {
  QElapsedTimer clock;
  clock.start();
  step();
  return Ms(clock);
}

struct CoreSample {
  double enumerate = 0;   // entries with their properties, host order
  double listFolder = 0;  // the same, sorted by bytes, held in a vector
  double listPlace = 0;   // the rows the window gets, sorted folders first ignoring case
  double firstBatch = 0;  // the same handed over in batches: the first batch
  double lastBatch = 0;   // and the last
};

// The batches as the window's worker gets them: names first, then details in order.
void TimeBatches(const std::string& place, CoreSample& sample) {
  kavo::SilentPrompter prompter;
  const auto parsed = kavo::search::ParsePlace(place);
  if (!parsed) return;
  QElapsedTimer clock;
  const kavo::search::RowSink sink = [&](std::vector<kavo::search::PlaceRow>&&) {
    if (sample.firstBatch == 0) sample.firstBatch = Ms(clock);
  };
  clock.start();
  kavo::search::ListPlaceInto(*parsed, {}, prompter, {}, sink);
  sample.lastBatch = Ms(clock);
}

CoreSample CoreOnce(const std::string& place) {
  CoreSample sample;
  std::error_code ec;
  sample.enumerate = TimeMs([&] {
    std::size_t count = 0;
    kavo::platform::ForEachInFolder(
        place, [&](const kavo::platform::FolderEntry&) { return ++count > 0; },
        kavo::platform::kNoDeadline, ec);
  });
  sample.listFolder = TimeMs([&] {
    std::vector<kavo::platform::FolderEntry> entries;
    kavo::platform::ListFolder(place, entries, kavo::platform::kNoDeadline, ec);
  });
  sample.listPlace = TimeMs([&] {
    kavo::SilentPrompter prompter;
    const auto parsed = kavo::search::ParsePlace(place);
    if (parsed) kavo::search::ListPlace(*parsed, {}, prompter);
  });
  TimeBatches(place, sample);
  return sample;
}

// --- The table --------------------------------------------------------------------------------

void PrintRow(const char* name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-34s %9.1f %9.1f %9.1f\n", name, values.front(), values[values.size() / 2],
              values.back());
}

template <typename T>
std::vector<double> Column(const std::vector<T>& samples, double T::*field) {
  std::vector<double> values;
  for (const T& sample : samples) values.push_back(sample.*field);
  return values;
}

void PrintTable(const char* title, const std::vector<Sample>& samples) {
  std::printf("\n%s (%zu runs, %d rows)\n%-34s %9s %9s %9s\n", title, samples.size(),
              samples.front().rows, "ms", "min", "median", "max");
  PrintRow("first rows in the model", Column(samples, &Sample::firstRows));
  PrintRow("first paint of the list after them", Column(samples, &Sample::firstPaint));
  PrintRow("listing finished", Column(samples, &Sample::complete));
  PrintRow("largest gap between 5 ms ticks", Column(samples, &Sample::largestGap));
  PrintRow("longest insert of one batch", Column(samples, &Sample::longestInsert));
}

void PrintCoreTable(const std::vector<CoreSample>& samples) {
  std::printf("\ncore steps on this thread (%zu runs)\n%-34s %9s %9s %9s\n", samples.size(), "ms",
              "min", "median", "max");
  PrintRow("enumerate (ForEachInFolder)", Column(samples, &CoreSample::enumerate));
  PrintRow("enumerate + byte sort (ListFolder)", Column(samples, &CoreSample::listFolder));
  PrintRow("rows, sorted (ListPlace)", Column(samples, &CoreSample::listPlace));
  PrintRow("first batch (ListPlaceInto)", Column(samples, &CoreSample::firstBatch));
  PrintRow("last batch (ListPlaceInto)", Column(samples, &CoreSample::lastBatch));
}

// Each step after its own drop of the page cache.
void PrintColdCore(const std::string& place) {
  CoreSample sample;
  DropPageCache();
  sample.enumerate = TimeMs([&] {
    std::error_code ec;
    kavo::platform::ForEachInFolder(
        place, [](const kavo::platform::FolderEntry&) { return true; }, kavo::platform::kNoDeadline,
        ec);
  });
  DropPageCache();
  TimeBatches(place, sample);
  std::printf("\ncore steps, cold cache (1 run each)\n%-34s %9.1f\n%-34s %9.1f\n%-34s %9.1f\n",
              "enumerate (ForEachInFolder)", sample.enumerate, "first batch (ListPlaceInto)",
              sample.firstBatch, "last batch (ListPlaceInto)", sample.lastBatch);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> args = ParseArgs(argc, argv);
  if (!args) {
    std::fprintf(stderr,
                 "usage: %s [--folder PATH] [--files N] [--runs N] [--cold] [--window-only]\n",
                 argv[0]);
    return 2;
  }
  const std::string folder =
      args->folder.empty() ? MakeTempFolder("kavo-listing-bench") : args->folder;
  if (folder.empty()) return 1;
  if (IsEmptyOrMissing(folder)) {
    std::printf("filling %s with %d files...\n", folder.c_str(), args->files);
    if (!FillFolder(folder, args->files)) return 1;
  }
  std::printf("folder: %s\n", folder.c_str());

  // The folder becomes a drive of its own; the program folder is a throwaway one.
  const std::string home = MakeTempFolder("kavo-listing-home");
  setenv("KAVO_HOME", home.c_str(), 1);
  const fs::path warmUpFolder = fs::path(home) / "warm-up";
  if (!FillWarmUpFolder(warmUpFolder)) return 1;
  const std::string drives = std::string{kDriveLetter, ':', '='} + folder + ";" +
                             std::string{kWarmUpLetter, ':', '='} + warmUpFolder.string();
  setenv("KAVO_DRIVES", drives.c_str(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kavo::platform::ReloadDrives();
  QApplication app(argc, argv);
  const std::string place{kDriveLetter, ':', '\\'};

  if (args->cold) {
    if (geteuid() != 0) {
      std::fprintf(stderr, "--cold needs root to drop the page cache\n");
      return 1;
    }
    DropPageCache();
    PrintTable("window, cold cache", {ListOnce(place)});
    DropPageCache();
    PrintTable("window warmed on a small folder, then the folder cold",
               {ListOnce(place, std::string{kWarmUpLetter, ':', '\\'})});
    PrintColdCore(place);
  }
  std::vector<Sample> samples;
  ListOnce(place);  // warms the cache, the icon theme and the type descriptions
  for (int i = 0; i < args->runs; ++i) samples.push_back(ListOnce(place));
  PrintTable("window, warm cache", samples);

  if (!args->windowOnly) {
    std::vector<CoreSample> core;
    for (int i = 0; i < args->runs; ++i) core.push_back(CoreOnce(place));
    PrintCoreTable(core);
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
