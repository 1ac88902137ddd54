// How quickly search as you type answers in the window on a large disk image, and whether
// the window stays responsive while many results arrive. Not a unit test: it prints a table
// of times for a person to read.
//
//   search_typing_bench --tree DIR [--home DIR] [--word TEXT] [--many TEXT] [--key-ms N]
//                       [--runs N]
//
// DIR is imaged as drive K: (once: the image is kept in --home, default a folder under /tmp
// named after nothing but the bench). --word is typed into the search box a key at a time,
// --key-ms apart (default "report", 150 ms); --many is searched with Enter and should find
// very many items (default ".jpg").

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

#include "platform/progress.h"
#include "search/image_builder.h"
#include "search/search_driver.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "storage/prompter.h"
#include "storage/utility_command.h"
#include "window/browser_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTickMs = 5;  // the responsiveness probe's period
// Ten minutes; WaitForSearch stops waiting after this long and reports the search as not ended.
constexpr int kGiveUpMs = 10 * 60 * 1000;

// Each option not given keeps the default shown here; tree has none, and ParseArgs refuses a run
// without it.
struct Args {
  std::string tree;
  std::string home = "/tmp/kavo-search-bench-home";
  std::string word = "report";
  std::string many = ".jpg";
  int keyMs = 150;
  int runs = 3;
};

// Every option takes its value from the next argument, so an option given last with no value, an
// unknown option, or a missing --tree all give nullopt, which main reports as usage; std::stoi
// throws on a non-numeric --key-ms or --runs instead.
std::optional<Args> ParseArgs(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Checked before reading the value, so argv is never read past argc.
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (word == "--tree") {
      args.tree = value;
    } else if (word == "--home") {
      args.home = value;
    } else if (word == "--word") {
      args.word = value;
    } else if (word == "--many") {
      args.many = value;
    } else if (word == "--key-ms") {
      args.keyMs = std::stoi(value);
    } else if (word == "--runs") {
      args.runs = std::stoi(value);
    } else {
      return std::nullopt;
    }
  }
  if (args.tree.empty()) return std::nullopt;
  return args;
}

// Nanoseconds to fractional milliseconds: 1500000 ns gives 1.5.
double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Waits by running a nested event loop, so timers, search results and repaints keep being handled
// during the wait, unlike sleeping the thread.
void RunFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Returns true at once when no search runs; otherwise loops until SearchFinished or kGiveUpMs, and
// returns false only when the give-up timer ended the wait. The connection uses the loop as its
// context, so it goes away with the loop.
bool WaitForSearch(kavo::window::BrowserWindow& window) {
  if (!window.Searching()) return true;
  QEventLoop loop;
  bool ended = false;
  QObject::connect(&window, &kavo::window::BrowserWindow::SearchFinished, &loop, [&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
  loop.exec();
  return ended;
}

// The longest the GUI thread left a 5 ms timer waiting.
class Probe {
 public:
  // Each tick records the time since the previous tick, because restart returns the elapsed
  // milliseconds and starts counting again; a busy GUI thread delays ticks, so the largest
  // interval is the longest stall, near 5 when the loop stays free.
  Probe() {
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      largest_ = std::max(largest_, clock_.restart());
    });
  }
  void Start() {
    largest_ = 0;
    clock_.start();
    timer_.start();
  }
  // In milliseconds, the unit QElapsedTimer::restart returns.
  double Stop() {
    timer_.stop();
    return static_cast<double>(largest_);
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 largest_ = 0;
};

// The key code assumes a letter: 'r' gives Qt::Key_A + 17, which is Qt::Key_R; the event text
// carries the character itself. Both events are delivered synchronously.
void TypeKey(QLineEdit& edit, char c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (std::tolower(c) - 'a'), Qt::NoModifier,
                  QString(QChar(c)));
  QApplication::sendEvent(&edit, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (std::tolower(c) - 'a'), Qt::NoModifier,
                    QString(QChar(c)));
  QApplication::sendEvent(&edit, &release);
}

// -1 marks an event not seen for that key; PrintRow drops such values.
struct KeySample {
  double started = -1;    // key -> the search of the new text began (the stale one had ended)
  double firstRows = -1;  // key -> its first rows in the list
};

struct TypingRun {
  std::vector<KeySample> keys;  // from the second key on
  double finished = 0;          // last key -> SearchFinished
  double largestGap = 0;
};

// Both handlers write to the KeySample that current points at. started is set when the title ends
// with "searching for " plus the text typed so far, and firstRows is set only after started, so
// rows left from an earlier prefix's search are not counted for this key.
TypingRun TypeWord(kavo::window::BrowserWindow& window, const Args& args) {
  TypingRun run;
  QLineEdit& edit = *window.SearchBox()->lineEdit();
  edit.clear();
  window.Items()->Clear();
  QElapsedTimer clock;
  KeySample* current = nullptr;
  std::string text;
  const auto onTitle = QObject::connect(&window, &QWidget::windowTitleChanged, [&] {
    if (current == nullptr || current->started >= 0) return;
    if (window.windowTitle().endsWith(QString::fromStdString("searching for " + text))) {
      current->started = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
  });
  const auto onRows = QObject::connect(window.Items(), &QAbstractItemModel::rowsInserted, [&] {
    if (current == nullptr || current->started < 0 || current->firstRows >= 0) return;
    current->firstRows = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  });
  Probe probe;
  probe.Start();
  // Sized before any address is taken, and never grown afterwards, so the pointers kept in current
  // stay valid.
  run.keys.resize(args.word.size());
  for (std::size_t i = 0; i < args.word.size(); ++i) {
    text = args.word.substr(0, i + 1);
    current = &run.keys[i];
    // Restarted for each key, so every sample is measured from that key's press.
    clock.start();
    TypeKey(edit, args.word[i]);
    // The loop runs meanwhile, so the search for this prefix can begin and deliver rows before the
    // next key arrives.
    RunFor(args.keyMs);
  }
  // Measured from the end of the last key's wait, not from the key itself.
  QElapsedTimer tail;
  tail.start();
  WaitForSearch(window);
  run.finished = static_cast<double>(tail.nsecsElapsed()) / 1e6;
  run.largestGap = probe.Stop();
  QObject::disconnect(onTitle);
  QObject::disconnect(onRows);
  // After this, keys[k] belongs to the prefix of length k + 2, which main relies on when it labels
  // rows.
  run.keys.erase(run.keys.begin());  // one character searches nothing
  return run;
}

struct ManyRun {
  double firstRows = -1;
  double finished = 0;
  double largestGap = 0;
  double longestInsert = 0;
  int rows = 0;
};

// insert is restarted in rowsAboutToBeInserted and read in rowsInserted, so longestInsert spans
// the insertion of one batch into the model, including whatever the views do in response;
// firstRows and finished are measured from the start of the search.
ManyRun SearchMany(kavo::window::BrowserWindow& window, const Args& args) {
  ManyRun run;
  window.Items()->Clear();
  QElapsedTimer clock;
  QElapsedTimer insert;
  const auto before =
      QObject::connect(window.Items(), &QAbstractItemModel::rowsAboutToBeInserted,
                       [&] { insert.start(); });
  const auto after = QObject::connect(window.Items(), &QAbstractItemModel::rowsInserted, [&] {
    const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (run.firstRows < 0) run.firstRows = now;
    run.longestInsert =
        std::max(run.longestInsert, static_cast<double>(insert.nsecsElapsed()) / 1e6);
  });
  Probe probe;
  probe.Start();
  clock.start();
  // Enter starts the search at once, with no typing delay in between.
  window.StartSearch(args.many, kavo::window::SearchTrigger::kEnter);
  WaitForSearch(window);
  run.finished = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  run.largestGap = probe.Stop();
  run.rows = window.Items()->rowCount();
  QObject::disconnect(before);
  QObject::disconnect(after);
  return run;
}

// values is taken by copy, so dropping and sorting leave the caller's vector as it was. The median
// is the upper middle for an even count: four values print index 2.
void PrintRow(const char* name, std::vector<double> values) {
  std::erase_if(values, [](double v) { return v < 0; });
  if (values.empty()) {
    std::printf("%-40s %9s %9s %9s\n", name, "-", "-", "-");
    return;
  }
  std::sort(values.begin(), values.end());
  std::printf("%-40s %9.1f %9.1f %9.1f\n", name, values.front(), values[values.size() / 2],
              values.back());
}

// The core alone, on this thread: how long until its first batch of rows, and the whole search.
struct CoreTiming {
  double firstBatch = -1;
  double whole = 0;
};

// Runs the search synchronously on the calling thread, with no window, and a fresh EzIO each call;
// the sink only notes when the first Deliver arrives.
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
  // The stop token goes into Progress; a second thread asks for the stop afterMs in. When the
  // search returns before the stop is asked, the result is negative and PrintRow drops it.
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
  // Joined before askedAt is read, so the other thread's write has finished.
  asker.join();
  return returned - askedAt;
}

// Times every prefix of word from two characters up, then many: "report" gives "re", "rep",
// "repo", "repor", "report", then ".jpg".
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
    PrintRow(("first batch of \"" + text + "\"").c_str(), first);
    PrintRow(("whole search of \"" + text + "\"").c_str(), whole);
  }
  std::vector<double> stops;
  // The stop comes 20 ms into the search for many, which is meant to find the most.
  for (int i = 0; i < args.runs; ++i) stops.push_back(StopLatencyOnce(settings, args.many, 20));
  PrintRow("stop asked -> search returned", stops);
}

// An existing Archives/HD/K.nvi under home is taken as a built image and skips building; otherwise
// success means only the kDone outcome.
bool EnsureImage(const Args& args) {
  if (fs::exists(fs::path(args.home) / "Archives" / "HD" / "K.nvi")) return true;
  std::printf("imaging %s as K: (kept in %s)...\n", args.tree.c_str(), args.home.c_str());
  kavo::SilentPrompter prompter;
  kavo::EzIO zio(prompter, "bench");
  kavo::UtilityContext context(prompter);
  kavo::Progress progress;
  QElapsedTimer clock;
  clock.start();
  const kavo::search::ImageBuildResult built =
      kavo::search::BuildImage(zio, context, "K:\\", {}, progress);
  std::printf("image built in %.1f s\n", static_cast<double>(clock.elapsed()) / 1000.0);
  return built.outcome == kavo::search::ImageBuildOutcome::kDone;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Args> args = ParseArgs(argc, argv);
  if (!args) {
    std::fprintf(stderr,
                 "usage: search_typing_bench --tree DIR [--home DIR] [--word TEXT] "
                 "[--many TEXT] [--key-ms N] [--runs N]\n");
    return 2;
  }
  // The environment is set before QApplication and before any EzIO is made, so both see the home
  // folder and the drive K: mapped to the tree as HD.
  fs::create_directories(args->home);
  setenv("KAVO_HOME", args->home.c_str(), 1);
  setenv("KAVO_DRIVES", ("K:=" + args->tree + ":HD").c_str(), 1);
  // A value already set by the caller is kept; otherwise no display is needed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!EnsureImage(*args)) {
    std::fprintf(stderr, "search_typing_bench: the image of %s could not be made\n",
                 args->tree.c_str());
    return 1;
  }
  kavo::SilentPrompter prompter;
  kavo::EzIO store(prompter, "bench");
  store.SetStreamAs({}, kavo::kStreamCreate);
  // Only the image of K: is read: the host's root (C:) has none and stays out.
  kavo::search::StoreSearchPlaces(store, {{"C:\\", true}, {"K:\\", false}});
  store.SaveRecords();
  PrintCore(store, *args);

  kavo::window::WindowStart start;
  start.prompter = &prompter;
  start.values.User = "bench";
  kavo::window::BrowserWindow window(std::move(start));
  window.show();
  window.OpenSearchFrame();
  // 300 ms for the window to settle before any timing.
  RunFor(300);

  std::vector<TypingRun> typing;
  std::vector<ManyRun> many;
  // Typing and Enter searches alternate on the same window, run after run.
  for (int i = 0; i < args->runs; ++i) {
    typing.push_back(TypeWord(window, *args));
    many.push_back(SearchMany(window, *args));
  }
  std::printf("\ntyping \"%s\", a key every %d ms (%d runs)\n%-40s %9s %9s %9s\n",
              args->word.c_str(), args->keyMs, args->runs, "ms", "min", "median", "max");
  // Row k of the table is the prefix of length k + 2, because each run dropped its first key.
  for (std::size_t k = 0; k < typing.front().keys.size(); ++k) {
    std::vector<double> started;
    std::vector<double> rows;
    for (const TypingRun& run : typing) {
      started.push_back(run.keys[k].started);
      rows.push_back(run.keys[k].firstRows);
    }
    const std::string text = args->word.substr(0, k + 2);
    PrintRow(("key -> search of \"" + text + "\" begins").c_str(), started);
    PrintRow(("key -> first rows of \"" + text + "\"").c_str(), rows);
  }
  std::vector<double> finished;
  std::vector<double> gaps;
  for (const TypingRun& run : typing) {
    finished.push_back(run.finished);
    gaps.push_back(run.largestGap);
  }
  PrintRow("last key wait -> search finished", finished);
  PrintRow("largest gap between 5 ms ticks", gaps);

  // The row count shown is the first run's.
  std::printf("\nsearching \"%s\" with Enter (%d rows)\n%-40s %9s %9s %9s\n", args->many.c_str(),
              many.front().rows, "ms", "min", "median", "max");
  std::vector<double> first;
  std::vector<double> done;
  std::vector<double> manyGaps;
  std::vector<double> inserts;
  for (const ManyRun& run : many) {
    first.push_back(run.firstRows);
    done.push_back(run.finished);
    manyGaps.push_back(run.largestGap);
    inserts.push_back(run.longestInsert);
  }
  PrintRow("Enter -> first rows", first);
  PrintRow("Enter -> search finished", done);
  PrintRow("largest gap between 5 ms ticks", manyGaps);
  PrintRow("longest insert of one batch", inserts);
  return 0;
}
