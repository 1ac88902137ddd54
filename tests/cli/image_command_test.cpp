#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/kavo_cli.h"
#include "cli/stop_signal.h"
#include "platform/drive_facts.h"
#include "platform/platform_env.h"
#include "support/run_cli.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::kEmptyZip;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::WriteFile;

// A local header cut off after its signature: the zip reader reports the archive as damaged.
const std::string kCutZip = std::string("PK\x03\x04\x14\x00", 6);
// A bound for waits on another thread that should end at once; only a fault reaches it.
constexpr std::chrono::seconds kHang{20};

// Waits until `token` stops; false when it cannot stop or did not within kHang.
bool WaitForStop(std::stop_token token) {
  if (!token.stop_possible()) return false;
  std::promise<void> stopped;
  std::stop_callback onStop(token, [&stopped] { stopped.set_value(); });
  return stopped.get_future().wait_for(kHang) == std::future_status::ready;
}

// Standard error of a run; with a `trigger`, the first flush of text holding it presses
// Ctrl-C in the thread that wrote it and returns once the command's stop was requested, so
// the work cannot have ended before it sees the stop.
class ErrBuffer : public std::stringbuf {
 public:
  explicit ErrBuffer(std::string trigger = {}) : trigger_(std::move(trigger)) {}
  bool fired() const { return fired_; }
  bool stopSeen() const { return stopSeen_; }

 protected:
  int sync() override {
    if (!trigger_.empty() && !fired_ && str().find(trigger_) != std::string::npos) {
      fired_ = true;
      raise(SIGINT);
      stopSeen_ = WaitForStop(CurrentInterruptToken());
    }
    return 0;
  }

 private:
  std::string trigger_;
  bool fired_ = false;
  bool stopSeen_ = false;
};

// A test run started in the background inherits Ctrl-C ignored, and a command rightly goes on
// ignoring it; the tests of Ctrl-C give it its default meaning while they run.
class DefaultInterrupt {
 public:
  DefaultInterrupt() {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGINT, &plain, &inherited_);
  }
  ~DefaultInterrupt() { sigaction(SIGINT, &inherited_, nullptr); }
  DefaultInterrupt(const DefaultInterrupt&) = delete;
  DefaultInterrupt& operator=(const DefaultInterrupt&) = delete;

 private:
  struct sigaction inherited_ {};
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// D: a fixed drive, E: a stick, N: a drive whose folder is gone.
class ImageCommandTest : public testing::Test {
 protected:
  ImageCommandTest()
      : drives_("D:=" + drive_.Path() + ":HD;E:=" + stick_.Path() + ":RM;N:=" + drive_.Path() +
                "/missing:HD") {
    WriteFile(fs::path(drive_.Path()) / "a.txt", "abc");
    WriteFile(fs::path(drive_.Path()) / "b.zip", kEmptyZip);
    fs::create_directories(fs::path(drive_.Path()) / "e");
    WriteFile(fs::path(drive_.Path()) / "s" / "c.txt", "");
    WriteFile(fs::path(stick_.Path()) / "photo.jpg", "jpeg");
  }

  fs::path Home(const std::string& relative) const { return fs::path(home_.HostPath()) / relative; }

  TempFolder drive_;
  TempFolder stick_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

TEST_F(ImageCommandTest, BuildPrintsTheListedTextAndListShowsTheImage) {
  const RunResult built = RunCli({"image", "build", "D:\\"});
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(built.out, "Listed: 3 files(0 compressed) & 3 folders\n");
  EXPECT_EQ(built.err, "");
  EXPECT_TRUE(fs::exists(Home("Archives/HD/D.nvi")));
  EXPECT_TRUE(fs::exists(Home("Archives/HD/D-Info.nvi")));
  EXPECT_FALSE(fs::exists(Home("Temp.nvi")));

  // Reading folders on the walking thread gives the same image (the facts line, which holds
  // the free space, apart).
  const auto withoutFacts = [this](const char* name) {
    std::string text = ReadFile(Home(name));
    const std::size_t facts = text.find("    ::>|");
    if (facts != std::string::npos) text.erase(facts, text.find("\r\n", facts) + 2 - facts);
    return text;
  };
  const std::string record = withoutFacts("Archives/HD/D.nvi");
  const std::string info = ReadFile(Home("Archives/HD/D-Info.nvi"));
  const RunResult oneThread = RunCli({"image", "build", "D:\\", "--one-thread"});
  ASSERT_EQ(oneThread.code, 0) << oneThread.err;
  EXPECT_EQ(oneThread.out, built.out);
  EXPECT_EQ(withoutFacts("Archives/HD/D.nvi"), record);
  EXPECT_EQ(ReadFile(Home("Archives/HD/D-Info.nvi")), info);

  // A host path inside the drive builds the same drive's image.
  const RunResult again = RunCli({"image", "build", drive_.Path() + "/s"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, built.out);

  const RunResult listed = RunCli({"--tsv", "image", "list"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  const platform::DriveFacts facts = *platform::ReadDriveFacts('D');
  const std::string front =
      "HD\tD\t" + facts.fileSystem + "\t" + std::to_string(facts.totalBytes) + "\t";
  EXPECT_TRUE(listed.out.starts_with(front)) << listed.out;
  EXPECT_TRUE(listed.out.ends_with("\t\t\n")) << "nobody borrowed it, no comment: " << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1);

  const RunResult aligned = RunCli({"image", "list"});
  EXPECT_TRUE(aligned.out.starts_with("Kind  Image  File system  Total bytes")) << aligned.out;
}

TEST_F(ImageCommandTest, ImageOfAStickIsNamedByItsLabel) {
  // Nobody can be asked: without --label the build is cancelled and says how to go on.
  const RunResult unnamed = RunCli({"image", "build", "E:\\"});
  EXPECT_EQ(unnamed.code, 1);
  EXPECT_NE(unnamed.err.find("How do you want to label this new image?"), std::string::npos);
  EXPECT_TRUE(unnamed.err.ends_with("kavo: give the image a label with --label\n")) << unnamed.err;
  EXPECT_FALSE(fs::exists(Home("Archives/RM")) && !fs::is_empty(Home("Archives/RM")));

  ASSERT_EQ(RunCli({"image", "build", "E:", "--label", "holiday"}).code, 0);
  const std::string first = ReadFile(Home("Archives/RM/holiday.nvi"));
  EXPECT_NE(first.find("photo.jpg"), std::string::npos);

  // The label exists: --no keeps the old image, --yes replaces it.
  WriteFile(fs::path(stick_.Path()) / "later.jpg", "jpeg");
  const RunResult kept = RunCli({"--no", "image", "build", "E:", "--label", "holiday"});
  EXPECT_EQ(kept.code, 1);
  EXPECT_NE(kept.err.find("This image already exists, do you want to overwrite it?"),
            std::string::npos);
  EXPECT_NE(kept.err.find("kavo: image build cancelled"), std::string::npos) << kept.err;
  EXPECT_EQ(ReadFile(Home("Archives/RM/holiday.nvi")), first);

  const RunResult replaced = RunCli({"--yes", "image", "build", "E:", "--label", "holiday"});
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "Listed: 2 files(0 compressed) & 1 folders\n");
  EXPECT_NE(ReadFile(Home("Archives/RM/holiday.nvi")).find("later.jpg"), std::string::npos);
}

TEST_F(ImageCommandTest, BuildsThatCannotRunSayWhy) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // found in standard error
  };
  const Case cases[] = {
      {{"image", "build", "N:\\"}, 1, "Drive N:\\ is not ready.\n"},
      {{"image", "build", "Q:\\"}, 1, "kavo: 'Q:\\' is on no drive (see 'kavo drives')\n"},
      {{"image", "build", "D:\\nonexistent"}, 1, "kavo: no such place: D:\\nonexistent\n"},
      {{"image", "build", "My Computer"},
       1,
       "kavo: 'My Computer' is not a folder or drive; an image is built of a drive\n"},
      {{"image", "build", "E:", "--label", "a\\b"}, 2, "kavo: bad label 'a\\b': a label cannot"},
      {{"image", "build", "E:", "--label", ".."}, 2, "kavo: bad label '..'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  const std::string hostMissing = drive_.Path() + "/no/such/folder";
  const RunResult host = RunCli({"image", "build", hostMissing});
  EXPECT_EQ(host.code, 1);
  EXPECT_EQ(host.err, "kavo: no such place: " + hostMissing + "\n");
  EXPECT_FALSE(fs::exists(Home("Archives/HD/D.nvi")));
  EXPECT_FALSE(fs::exists(Home("Archives/HD/N.nvi")));
  EXPECT_FALSE(fs::exists(Home("Temp.nvi")));
}

TEST_F(ImageCommandTest, DeleteRemovesTheThreeFiles) {
  ASSERT_EQ(RunCli({"image", "build", "D:"}).code, 0);
  home_.WriteHostFile("Archives/HD/D-Preview.nvi", "\r\n");
  home_.WriteHostFile("Archives/HD/E.nvi", "\r\n");  // another image stays

  // The forms that `ls` keys and the collection paths use name the same image.
  const RunResult deleted = RunCli({"image", "delete", "Archives\\hd\\D:"});
  EXPECT_EQ(deleted.code, 0) << deleted.err;
  EXPECT_EQ(deleted.out + deleted.err, "");
  for (const char* file :
       {"Archives/HD/D.nvi", "Archives/HD/D-Info.nvi", "Archives/HD/D-Preview.nvi"}) {
    EXPECT_FALSE(fs::exists(Home(file))) << file;
  }
  EXPECT_TRUE(fs::exists(Home("Archives/HD/E.nvi")));

  const RunResult missing = RunCli({"image", "delete", "HD\\D"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "kavo: no image HD\\D\n");
  for (const char* bad : {"HD", "HD\\..", "HD\\a/b", "..\\x\\y"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunCli({"image", "delete", bad}).code, 2);
  }
  EXPECT_TRUE(fs::exists(Home("Archives/HD/E.nvi")));
}

TEST_F(ImageCommandTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"image"},
      {"image", "frob"},
      {"image", "list", "extra"},
      {"image", "build"},
      {"image", "build", "D:", "E:"},
      {"image", "build", "D:", "--label"},
      {"image", "delete", "HD\\D", "--label", "x"},
      {"image", "build", "D:", "--fast"},
      {"image", "list", "--one-thread"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 2);
    EXPECT_TRUE(result.err.ends_with("; see 'kavo image --help'\n")) << result.err;
  }
  const RunResult help = RunCli({"image", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: kavo image build")) << help.out;
  EXPECT_NE(RunCli({"--help"}).out.find("\n  image  "), std::string::npos);
}

TEST_F(ImageCommandTest, CtrlCStopsTheBuildAndKeepsThePreviousImage) {
  const DefaultInterrupt plainCtrlC;
  ASSERT_EQ(RunCli({"image", "build", "D:"}).code, 0);
  const std::string record = ReadFile(Home("Archives/HD/D.nvi"));
  const std::string info = ReadFile(Home("Archives/HD/D-Info.nvi"));
  WriteFile(fs::path(drive_.Path()) / "new.txt", "new");
  // The build names the damaged archive on standard error in the middle of its walk; that is
  // where Ctrl-C comes.
  WriteFile(fs::path(drive_.Path()) / "cut.zip", kCutZip);

  ErrBuffer interrupting("cannot read D:\\cut.zip");
  const RunResult stopped = RunCli({"image", "build", "D:"}, interrupting);
  ASSERT_TRUE(interrupting.fired()) << stopped.err;
  EXPECT_TRUE(interrupting.stopSeen());
  EXPECT_EQ(stopped.code, 130);
  EXPECT_EQ(stopped.out, "");
  EXPECT_TRUE(stopped.err.ends_with("kavo: image build stopped; the previous image is kept\n"))
      << stopped.err;
  EXPECT_EQ(ReadFile(Home("Archives/HD/D.nvi")), record);
  EXPECT_EQ(ReadFile(Home("Archives/HD/D-Info.nvi")), info);
  EXPECT_FALSE(fs::exists(Home("Temp.nvi")));
  EXPECT_FALSE(fs::exists(Home("Temp-Info.nvi")));

  // The next build is not stopped by the Ctrl-C that ended this one.
  const RunResult next = RunCli({"image", "build", "D:"});
  EXPECT_EQ(next.code, 0) << next.err;
  EXPECT_NE(ReadFile(Home("Archives/HD/D.nvi")).find("new.txt"), std::string::npos);
}

// What the image lacks is named after the listed text: the first few, or all with -v. A link
// named *.zip is a file, not a damaged archive.
TEST_F(ImageCommandTest, TheBuildNamesWhatTheImageLacks) {
  for (int i = 1; i <= 4; ++i) {
    WriteFile(fs::path(drive_.Path()) / "s" / ("cut" + std::to_string(i) + ".zip"), kCutZip);
  }
  fs::create_symlink("/nonexistent/x.zip", fs::path(drive_.Path()) / "x.zip");
  const RunResult built = RunCli({"image", "build", "D:"});
  EXPECT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(built.out, "Listed: 8 files(0 compressed) & 3 folders\n");
  EXPECT_EQ(built.err.find("x.zip"), std::string::npos) << built.err;
  EXPECT_TRUE(built.err.ends_with(
      "kavo: 4 archives are damaged or incomplete: D:\\s\\cut1.zip, D:\\s\\cut2.zip, "
      "D:\\s\\cut3.zip and 1 more\n"
      "kavo: 'kavo image build -v' names them all\n"))
      << built.err;

  const RunResult verbose = RunCli({"image", "build", "-v", "D:"});
  EXPECT_EQ(verbose.code, 0) << verbose.err;
  EXPECT_TRUE(verbose.err.ends_with("D:\\s\\cut3.zip, D:\\s\\cut4.zip\n")) << verbose.err;
  EXPECT_EQ(RunCli({"image", "list", "-v"}).code, 2);
}

// Only an ordinary user can be refused a folder; root reads them all.
TEST_F(ImageCommandTest, UnreadableFoldersAreNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  const fs::path locked = fs::path(drive_.Path()) / "locked";
  WriteFile(locked / "secret.txt", "x");
  fs::permissions(locked, fs::perms::none);
  const RunResult built = RunCli({"image", "build", "D:"});
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(built.err, "kavo: 1 folder could not be read: D:\\locked\n");
}

struct sigaction CurrentInterruptAction() {
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  return now;
}

TEST(InterruptStopTest, FirstCtrlCStopsTheTokenAndTheSecondKills) {
  const DefaultInterrupt plainCtrlC;
  const struct sigaction before = CurrentInterruptAction();
  EXPECT_FALSE(CurrentInterruptToken().stop_possible()) << "no command runs";
  {
    InterruptStop interrupt;
    EXPECT_FALSE(interrupt.Interrupted());
    EXPECT_FALSE(interrupt.Token().stop_requested());
    EXPECT_NE(CurrentInterruptAction().sa_handler, before.sa_handler);
    raise(SIGINT);  // the handler has run when raise returns
    EXPECT_TRUE(interrupt.Interrupted());
    EXPECT_TRUE(WaitForStop(interrupt.Token()));
    EXPECT_TRUE(CurrentInterruptToken().stop_requested());
    EXPECT_EQ(CurrentInterruptAction().sa_handler, SIG_DFL) << "a second Ctrl-C has its default";
  }
  EXPECT_EQ(CurrentInterruptAction().sa_handler, before.sa_handler);
  EXPECT_FALSE(CurrentInterruptToken().stop_possible());

  InterruptStop next;
  EXPECT_FALSE(next.Interrupted());
  EXPECT_FALSE(next.Token().stop_requested());
  EXPECT_TRUE(next.Token().stop_possible());
}

TEST(InterruptStopTest, CtrlCIgnoredAtStartStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
  {
    InterruptStop interrupt;
    EXPECT_EQ(CurrentInterruptAction().sa_handler, SIG_IGN);
    raise(SIGINT);
    EXPECT_FALSE(interrupt.Interrupted());
  }
  EXPECT_EQ(CurrentInterruptAction().sa_handler, SIG_IGN);
  sigaction(SIGINT, &before, nullptr);
}

}  // namespace
}  // namespace kavo::cli
