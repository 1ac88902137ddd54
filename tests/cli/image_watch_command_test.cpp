// `kavo image watch` as a person runs it: a process that keeps the image current, says so on
// standard error, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/platform_env.h"
#include "support/run_cli.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::WriteFile;

// How long LineWith waits for a matching line before it gives up and the test fails with what was
// seen.
constexpr std::chrono::seconds kLineTimeout{20};

// The tool started as a child process with its standard error on a pipe.
class ToolProcess {
 public:
  explicit ToolProcess(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    std::vector<char*> argv;
    std::string name = "kavo";
    argv.push_back(name.data());
    // argv holds pointers into name and into these copies, which stay alive in the child until
    // execv replaces it.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // In the child, standard error becomes the pipe's write end, and both original ends are
      // closed so the child holds only that copy.
      dup2(pipeEnds[1], STDERR_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      execv(KAVO_CLI_BINARY, argv.data());
      // Reached only when execv fails; _exit ends the child at once, without running exit handlers
      // or flushing buffers copied from the test process.
      _exit(127);
    }
    // The parent closes its write end so that, once the child ends, read returns end of file
    // instead of waiting on a pipe the parent itself still holds open.
    close(pipeEnds[1]);
    err_ = pipeEnds[0];
  }
  // A child that EndWith has not reaped is killed and reaped here, so a failed test leaves no
  // watcher running.
  ~ToolProcess() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool Started() const { return pid_ > 0 && err_ >= 0; }

  // Reads standard error until a line holding `text` arrives; that line, or nothing by the
  // timeout or when the process ends.
  std::optional<std::string> LineWith(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + kLineTimeout;
    for (;;) {
      // Whole lines already buffered are checked first, and a trailing partial line stays in
      // pending_ until the rest arrives. Lines that do not match are consumed, so a later call
      // sees only what comes after them.
      for (std::size_t cut; (cut = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, cut);
        pending_.erase(0, cut + 1);
        all_ += line + "\n";
        if (line.find(text) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      // Each pass works out the time left from one fixed deadline, so repeated short polls cannot
      // stretch the wait past kLineTimeout; a poll timeout loops back here.
      if (left.count() <= 0) return std::nullopt;
      pollfd ready{err_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[1024];
      const ssize_t got = read(err_, buffer, sizeof buffer);
      // Zero means the child closed standard error, normally by exiting.
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Sends `signal` and waits for the end; the exit status, or -1 when killed by a signal.
  int EndWith(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    // waited_ keeps the destructor from signalling a process that is already reaped.
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Seen() const { return all_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  bool waited_ = false;
  std::string pending_;
  std::string all_;
};

class ImageWatchCommandTest : public ::testing::Test {
 protected:
  ImageWatchCommandTest() : drives_("D:=" + drive_.Path() + ":HD;E:=" + removable_.Path() + ":RM") {}

  TempFolder drive_;
  TempFolder removable_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

TEST_F(ImageWatchCommandTest, ANewFileIsFoundWhileItRunsAndSigtermEndsItCleanly) {
  WriteFile(fs::path(drive_.Path()) / "docs/a.txt", "a");
  // The watch refuses a drive that has no image, so one is built first.
  ASSERT_EQ(RunCli({"image", "build", "D:\\"}).code, 0);
  ToolProcess watch({"image", "watch", "D:\\"});
  ASSERT_TRUE(watch.Started());
  // Waiting for the start line makes sure the watch is running before the new file is written.
  ASSERT_TRUE(watch.LineWith("HD\\D made from the whole drive")) << watch.Seen();

  WriteFile(fs::path(drive_.Path()) / "docs/new/arrival-7.txt", "new");
  const std::optional<std::string> updated = watch.LineWith("HD\\D updated in ");
  ASSERT_TRUE(updated) << watch.Seen();
  // The update counts the files a.txt and arrival-7.txt, and the folders docs, new and the drive's
  // root.
  EXPECT_NE(updated->find("Listed: 2 files(0 compressed) & 3 folders"), std::string::npos)
      << *updated;
  // A separate find run sees the new file while the watcher is still running, so the image on disk
  // was already rewritten.
  const RunResult found = RunCli({"find", "arrival-7"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_NE(found.out.find("D:\\docs\\new\\arrival-7.txt"), std::string::npos) << found.out;

  // SIGTERM must end it with status 0, leave no Temp.nvi behind and keep the updated image.
  EXPECT_EQ(watch.EndWith(SIGTERM), 0) << watch.Seen();
  EXPECT_FALSE(fs::exists(fs::path(home_.HostPath()) / "Temp.nvi"));
  const RunResult after = RunCli({"find", "arrival-7"});
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_NE(after.out.find("arrival-7.txt"), std::string::npos) << after.out;
}

TEST_F(ImageWatchCommandTest, PlacesThatCannotBeWatchedAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Wrong usage exits 2, and a place that exists but cannot be watched exits 1: E: is refused as
  // not fixed, and D: because this fixture built no image.
  const Case cases[] = {
      {{"image", "watch"}, 2, "image watch takes PLACE..."},
      {{"image", "watch", "D:\\"}, 1, "drive D: has no image yet"},
      {{"image", "watch", "D:\\missing"}, 1, "no such place"},
      {{"image", "watch", "E:\\"}, 1, "not a fixed drive"},
      {{"image", "watch", "Q:\\"}, 1, "on no drive"},
      {{"image", "watch", "--label", "x", "D:\\"}, 2, "image watch takes no --label"},
  };
  for (const Case& c : cases) {
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code) << c.args.back() << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace kavo::cli
