// How instant search feels in the browser window on a large image: typing a name key by key,
// and a search whose results run to a hundred thousand rows. Not a unit test: it prints a
// table of times for a person to read.
//
//   search_typing_bench --tree DIR [--word TEXT] [--many TEXT] [--key-ms N] [--runs N]
//
// DIR becomes drive K: (make one with make_tree.py); its image is built once into a throwaway
// program folder. Typing sends the word's keys to the search box one at a time, --key-ms apart
// (default 150, a brisk typist), and notes for each key how long until the rows of that text
// begin to show. --many searches a text with many results (default ".jpg") and notes the
// largest gap between 5 ms ticks of a timer while the rows arrive (how long the window could
// not answer).

#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/drive_table.h"
#include "platform/program_folder.h"
#include "platform/progress.h"
#include "search/image_builder.h"
#include "search/search_driver.h"
#include "storage/ezio.h"
#include "storage/prompter.h"
#include "storage/utility_command.h"
#include "system/startup_values.h"
#include "window/browser_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTickMs = 5;
constexpr int kGiveUpMs = 120 * 1000;

struct Args {
  std::string tree;
  std::string word = "invoice";
  std::string many = ".jpg";
  int keyMs = 150;
  int runs = 3;
};

std::optional<Args> ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--tree" && hasValue) {
      args.tree = argv[++i];
    } else if (word == "--word" && hasValue) {
      args.word = argv[++i];
    } else if (word == "--many" && hasValue) {
      args.many = argv[++i];
    } else if (word == "--key-ms" && hasValue) {
      args.keyMs = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--runs" && hasValue) {
      args.runs = std::max(1, std::atoi(argv[++i]));
    } else {
      return std::nullopt;
    }
  }
  if (args.tree.empty() || args.word.size() < 2) return std::nullopt;
  return args;
}

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

void PrintRow(const std::string& name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("%-40s %9.1f %9.1f %9.1f\n", name.c_str(), values.front(),
              values[values.size() / 2], values.back());
}

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::string MakeTempFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// The image of K:, built once with the core as the window would.
bool BuildTreeImage(kavo::EzIO& settings) {
  kavo::SilentPrompter quiet;
  kavo::UtilityContext context{quiet};
  kavo::Progress progress;
  QElapsedTimer clock;
  clock.start();
  const auto result = kavo::search::BuildImage(settings, context, "K:\\", {}, progress);
  std::printf("image of K: built in %.1f s: %llu files, %llu folders\n", Ms(clock) / 1000,
              static_cast<unsigned long long>(result.counters.filesListed),
              static_cast<unsigned long long>(result.counters.folders));
  return result.outcome == kavo::search::ImageBuildOutcome::kDone;
}

// The rows a search of My Computer finds, straight from the core: the figure the window's
// list must end with.
std::uint64_t CoreCount(kavo::EzIO& settings, const std::string& text) {
  kavo::SilentPrompter quiet;
  kavo::EzIO sio(quiet, "bench");
  struct CountSink : kavo::search::SearchResultSink {
    void Deliver(std::vector<kavo::search::ResultRow>) override {}
  } sink;
  kavo::Progress progress;
  kavo::search::SearchRequest request;
  request.text = text;
  request.remember = false;
  return kavo::search::RunSearch(request, settings, sio, sink, progress).resultCount;
}

// The core alone, on this thread: how long until its first batch of rows, and the whole search.
struct CoreTiming {
  double firstBatch = -1;
  double whole = 0;
};

CoreTiming CoreOnce(kavo::EzIO& settings, const std::string& text) {
  kavo::SilentPrompter quiet;
  kavo::EzIO sio(quiet, "bench");
  QElapsedTimer clock;
  struct FirstSink : kavo::search::SearchResultSink {
    QElapsedTimer* clock = nullptr;
    double first = -1;
    void Deliver(std::vector<kavo::search::ResultRow>) override {
      if (first < 0) first = Ms(*clock);
    }
  } sink;
  sink.clock = &clock;
  kavo::Progress progress;
  kavo::search::SearchRequest request;
  request.text = text;
  request.remember = false;
  clock.start();
  kavo::search::RunSearch(request, settings, sio, sink, progress);
  return {sink.first, Ms(clock)};
}

// How soon a search stops once asked: the stop comes `afterMs` into the search.
double StopLatencyOnce(kavo::EzIO& settings, const std::string& text, int afterMs) {
  kavo::SilentPrompter quiet;
  kavo::EzIO sio(quiet, "bench");
  struct NullSink : kavo::search::SearchResultSink {
    void Deliver(std::vector<kavo::search::ResultRow>) override {}
  } sink;
  std::stop_source stop;
  kavo::Progress progress(stop.get_token());
  kavo::search::SearchRequest request;
  request.text = text;
  request.remember = false;
  QElapsedTimer clock;
  double askedAt = -1;
  std::jthread asker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    askedAt = Ms(clock);
    stop.request_stop();
  });
  clock.start();
  kavo::search::RunSearch(request, settings, sio, sink, progress);
  const double returned = Ms(clock);
  asker.join();
  return returned - askedAt;
}

void PrintCore(kavo::EzIO& settings, const Args& args) {
  std::printf("\ncore alone, per text (%d runs)\n%-40s %9s %9s %9s\n", args.runs, "ms", "min",
              "median", "max");
  std::vector<std::string> texts;
  for (std::size_t n = 2; n <= args.word.size(); ++n) texts.push_back(args.word.substr(0, n));
  texts.push_back(args.many);
  for (const std::string& text : texts) {
    std::vector<double> first, whole;
    for (int i = 0; i < args.runs; ++i) {
      const CoreTiming timing = CoreOnce(settings, text);
      first.push_back(timing.firstBatch);
      whole.push_back(timing.whole);
    }
    PrintRow("first batch of \"" + text + "\"", first);
    PrintRow("whole search of \"" + text + "\"", whole);
  }
  std::vector<double> stops;
  for (int i = 0; i < args.runs; ++i) stops.push_back(StopLatencyOnce(settings, args.many, 20));
  PrintRow("stop asked -> search returned", stops);
}

void Key(QWidget* box, QChar c) {
  const QString text(c);
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QCoreApplication::sendEvent(box, &press);
  QCoreApplication::sendEvent(box, &release);
}

struct KeySample {
  std::string text;
  double firstRows = -1;  // ms from the key to the first rows of this text
};

struct TypingRun {
  std::vector<KeySample> keys;
  double lastDone = -1;  // ms from the last key to the end of its search
  int rows = 0;
};

// Types the word into the search box, a key every keyMs. The list is cleared when a newer text
// starts, so the first rows inserted after a key belong to that key's text.
TypingRun TypeOnce(kavo::window::BrowserWindow& window, const Args& args) {
  TypingRun run;
  QWidget* box = window.SearchBox()->lineEdit();
  window.SearchBox()->setEditText({});
  box->setFocus();
  QElapsedTimer clock;
  double keyAt = 0;
  QMetaObject::Connection inserted = QObject::connect(
      window.Items(), &QAbstractItemModel::rowsInserted, &window, [&](const QModelIndex&) {
        if (!run.keys.empty() && run.keys.back().firstRows < 0) {
          run.keys.back().firstRows = Ms(clock) - keyAt;
        }
      });
  clock.start();
  for (std::size_t i = 0; i < args.word.size(); ++i) {
    keyAt = Ms(clock);
    // One character is no search: its key is typed but not timed.
    if (i >= 1) run.keys.push_back({args.word.substr(0, i + 1)});
    Key(box, QChar(args.word[i]));
    Wait(args.keyMs);
  }
  QEventLoop loop;
  QObject::connect(&window, &kavo::window::BrowserWindow::SearchFinished, &loop,
                   &QEventLoop::quit);
  QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
  if (window.Searching()) loop.exec();
  run.lastDone = Ms(clock) - keyAt;
  QObject::disconnect(inserted);
  run.rows = window.Items()->rowCount();
  return run;
}

struct ManySample {
  double firstRows = -1;
  double done = -1;
  double largestGap = 0;
  int rows = 0;
};

ManySample ManyOnce(kavo::window::BrowserWindow& window, const std::string& text) {
  ManySample sample;
  QElapsedTimer clock;
  QMetaObject::Connection inserted = QObject::connect(
      window.Items(), &QAbstractItemModel::rowsInserted, &window, [&](const QModelIndex&) {
        if (sample.firstRows < 0) sample.firstRows = Ms(clock);
      });
  QEventLoop loop;
  double lastTick = 0;
  QMetaObject::Connection finished =
      QObject::connect(&window, &kavo::window::BrowserWindow::SearchFinished, &loop, [&] {
        sample.done = Ms(clock);
        sample.largestGap = std::max(sample.largestGap, sample.done - lastTick);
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
  window.StartSearch(text, kavo::window::SearchTrigger::kClick);
  loop.exec();
  probe.stop();
  QObject::disconnect(inserted);
  QObject::disconnect(finished);
  sample.rows = window.Items()->rowCount();
  return sample;
}

void PrintTyping(const std::vector<TypingRun>& runs, std::uint64_t expected) {
  std::printf("\ntyping, a key every so often (%zu runs)\n%-40s %9s %9s %9s\n", runs.size(),
              "ms", "min", "median", "max");
  for (std::size_t k = 0; k < runs.front().keys.size(); ++k) {
    std::vector<double> values;
    for (const TypingRun& run : runs) values.push_back(run.keys[k].firstRows);
    PrintRow("key -> first rows of \"" + runs.front().keys[k].text + "\"", values);
  }
  std::vector<double> done;
  for (const TypingRun& run : runs) done.push_back(run.lastDone);
  PrintRow("last key -> search ended", done);
  std::printf("rows at the end: %d (the core alone finds %llu)\n", runs.back().rows,
              static_cast<unsigned long long>(expected));
}

void PrintMany(const std::string& text, const std::vector<ManySample>& samples,
               std::uint64_t expected) {
  std::printf("\nsearch \"%s\" (%zu runs, %d rows; the core alone finds %llu)\n%-40s %9s %9s %9s\n",
              text.c_str(), samples.size(), samples.back().rows,
              static_cast<unsigned long long>(expected), "ms", "min", "median", "max");
  std::vector<double> first, done, gap;
  for (const ManySample& s : samples) {
    first.push_back(s.firstRows);
    done.push_back(s.done);
    gap.push_back(s.largestGap);
  }
  PrintRow("first rows in the list", first);
  PrintRow("search ended, all rows listed", done);
  PrintRow("largest gap between 5 ms ticks", gap);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> args = ParseArgs(argc, argv);
  if (!args) {
    std::fprintf(stderr,
                 "usage: %s --tree DIR [--word TEXT] [--many TEXT] [--key-ms N] [--runs N]\n",
                 argv[0]);
    return 2;
  }
  const std::string home = MakeTempFolder("kavo-search-bench");
  setenv("KAVO_HOME", home.c_str(), 1);
  setenv("KAVO_DRIVES", ("K:=" + args->tree).c_str(), 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kavo::platform::ReloadDrives();
  kavo::startup::EnsureProgramFolders(kavo::platform::ProgramFolder());
  QApplication app(argc, argv);

  kavo::SilentPrompter quiet;
  kavo::EzIO settings(quiet, "bench");
  settings.SetStreamAs({}, kavo::kStreamCreate);
  if (!BuildTreeImage(settings)) {
    std::fprintf(stderr, "the image of %s could not be built\n", args->tree.c_str());
    return 1;
  }
  const std::uint64_t wordCount = CoreCount(settings, args->word);
  const std::uint64_t manyCount = CoreCount(settings, args->many);

  PrintCore(settings, *args);

  kavo::window::WindowStart start;
  start.store = &settings;
  start.prompter = &quiet;
  kavo::window::BrowserWindow window(std::move(start));
  window.resize(1280, 800);
  window.show();
  window.OpenSearchFrame();
  Wait(200);
  if (window.SearchBox() == nullptr) {
    std::fprintf(stderr, "this window has no search box\n");
    return 1;
  }

  std::vector<TypingRun> typing;
  TypeOnce(window, *args);  // warms the cache and the type descriptions
  for (int i = 0; i < args->runs; ++i) typing.push_back(TypeOnce(window, *args));
  PrintTyping(typing, wordCount);

  std::vector<ManySample> many;
  ManyOnce(window, args->many);
  for (int i = 0; i < args->runs; ++i) many.push_back(ManyOnce(window, args->many));
  PrintMany(args->many, many, manyCount);

  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
