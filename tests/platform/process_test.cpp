#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

namespace kavo::platform {
namespace {

using namespace std::chrono_literals;

std::optional<int> ThreadNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (nice == -1 && errno != 0) return std::nullopt;
  return nice;
}

// Runs `body` on a fresh thread (which starts at the creating thread's nice value), so that
// a priority set there never reaches the test's own thread.
template <typename Body>
void OnFreshThread(Body body) {
  std::thread(body).join();
}

bool MayRaise() { return geteuid() == 0; }

struct PriorityCase {
  const char* description;
  int priorityClass;
  int threadPriority;
  int nice;
};

const PriorityCase kPriorityCases[] = {
    {"idle class", kPriorityClassIdle, kThreadPriorityNormal, 19},
    {"idle thread", kPriorityClassNormal, kThreadPriorityIdle, 19},
    {"idle thread in the high class", kPriorityClassHigh, kThreadPriorityIdle, 19},
    {"idle thread in an unknown class", 12345, kThreadPriorityIdle, 19},
    {"highest thread in the idle class", kPriorityClassIdle, kThreadPriorityHighest, 10},
    {"normal", kPriorityClassNormal, kThreadPriorityNormal, 0},
    {"unknown class", 12345, kThreadPriorityNormal, 0},
    {"high class", kPriorityClassHigh, kThreadPriorityNormal, -5},
    {"highest thread", kPriorityClassNormal, kThreadPriorityHighest, -5},
    {"highest thread in an unknown class", 0, kThreadPriorityHighest, -5},
};

TEST(SetPriorityTest, SetsTheThreadsNiceValue) {
  const std::optional<int> start = ThreadNice();
  ASSERT_TRUE(start.has_value());
  for (const PriorityCase& c : kPriorityCases) {
    SCOPED_TRACE(c.description);
    if (c.nice < *start && !MayRaise()) continue;  // the host refuses: nothing to see
    std::optional<int> nice;
    OnFreshThread([&] {
      SetPriority(c.priorityClass, c.threadPriority);
      nice = ThreadNice();
    });
    EXPECT_EQ(nice, c.nice);
  }
  EXPECT_EQ(ThreadNice(), start);  // other threads keep theirs
}

TEST(SetPriorityTest, ReturnsToNormal) {
  if (!MayRaise()) GTEST_SKIP() << "lowering the nice value again needs the privilege";
  std::optional<int> idle;
  std::optional<int> normal;
  OnFreshThread([&] {
    SetPriority(kPriorityClassIdle, kThreadPriorityIdle);
    idle = ThreadNice();
    SetPriority(kPriorityClassNormal, kThreadPriorityNormal);
    normal = ThreadNice();
  });
  EXPECT_EQ(idle, 19);
  EXPECT_EQ(normal, 0);
}

TEST(SetPriorityTest, RaisingWithoutPrivilegeIsQuietlyRefused) {
  std::optional<int> before;
  std::optional<int> after;
  OnFreshThread([&] {
    SetPriority(kPriorityClassIdle, kThreadPriorityNormal);  // lowering is always allowed
    before = ThreadNice();
    SetPriority(kPriorityClassHigh, kThreadPriorityHighest);
    after = ThreadNice();
  });
  EXPECT_EQ(before, 19);
  EXPECT_EQ(after, MayRaise() ? std::optional<int>(-5) : before);
}

TEST(SleepYieldingTest, CallsBetweenBeforeAndAfterEveryStep) {
  struct Case {
    std::chrono::milliseconds total;
    int calls;  // one before the first step, one after each 20 ms step
  };
  for (const Case& c : {Case{0ms, 1}, Case{20ms, 2}, Case{30ms, 3}, Case{100ms, 6}}) {
    SCOPED_TRACE(c.total.count());
    int calls = 0;
    SleepYielding(c.total, [&] { return ++calls, false; });
    EXPECT_EQ(calls, c.calls);
  }
}

TEST(SleepYieldingTest, StopsWhenBetweenSaysSo) {
  for (int stopAt : {1, 2, 4}) {
    SCOPED_TRACE(stopAt);
    int calls = 0;
    SleepYielding(10s, [&] { return ++calls == stopAt; });
    EXPECT_EQ(calls, stopAt);  // a 10 s wait would have made 501 calls
  }
}

TEST(SleepYieldingTest, WaitsWithoutBetween) { EXPECT_NO_THROW(SleepYielding(30ms, {})); }

}  // namespace
}  // namespace kavo::platform

namespace kavo::platform {
namespace {

TEST(RunProgramTest, KeepsStandardOutputAndTheExitCode) {
  const ProgramRun both = RunProgram({"sh", "-c", "printf 'out 1\\n'; echo err >&2; exit 3"});
  EXPECT_TRUE(both.started);
  EXPECT_EQ(both.exitCode, 3);
  EXPECT_EQ(both.output, "out 1\n");  // standard error is not mixed in

  // Arguments reach the program as they are: no shell splits or expands them.
  const ProgramRun literal = RunProgram({"printf", "%s|", "a b", "$HOME", "*"});
  EXPECT_EQ(literal.exitCode, 0);
  EXPECT_EQ(literal.output, "a b|$HOME|*|");
}

TEST(RunProgramTest, AMissingProgramIsNotStarted) {
  const ProgramRun run = RunProgram({"kavolane-no-such-program-here"});
  EXPECT_FALSE(run.started);
  EXPECT_TRUE(run.ec);
  EXPECT_FALSE(RunProgram({}).started);
}

TEST(RunProgramTest, AProgramThatHangsIsKilledAtTheLimit) {
  // The output so far is kept; the sleep would outlast the test by far.
  const ProgramRun run =
      RunProgramWithin({"sh", "-c", "echo started; exec sleep 600"}, std::chrono::milliseconds(300));
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.ec, std::make_error_code(std::errc::timed_out));
  EXPECT_EQ(run.output, "started\n");
  EXPECT_EQ(run.exitCode, -1);
  // Within the limit nothing changes.
  const ProgramRun quick = RunProgramWithin({"true"}, std::chrono::milliseconds(5000));
  EXPECT_FALSE(quick.ec);
  EXPECT_EQ(quick.exitCode, 0);
}

}  // namespace
}  // namespace kavo::platform
