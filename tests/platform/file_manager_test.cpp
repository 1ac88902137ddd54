/*
 * Tests for showing an item in the file manager and opening a terminal, run against a T: drive
 * mapped to a temp "data" folder. The bus call and opener seams are replaced by shell scripts
 * whose output files record what was launched. ShowInFileManager first asks the bus to select the
 * item through FileUri. When the bus script exits nonzero, it runs the opener on the item's folder
 * instead. OpenTerminalIn runs $TERMINAL with the folder as its working folder.
 */
#include "platform/file_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "platform/posix/shell_seams.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_env::ScopedDrives;
using testing_env::TempFolder;

// Stand-ins for the bus call, the opener and the terminal: each writes its name, working
// folder and arguments, one per line, to a file of its own, and exits with a chosen code.
class FileManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Host("docs"));
    // The comma and space in this name exercise the percent-encoding that FileUri applies.
    std::ofstream(Host("docs/a, b.txt")) << "x";
    posix::Seams().busCall = Script("bus", 0);
    posix::Seams().opener = Script("opener", 0);
  }
  void TearDown() override {
    // Puts back the seam values saved in the member initializers, which run before SetUp changes
    // them.
    posix::Seams().busCall = savedBus_;
    posix::Seams().opener = savedOpener_;
    // TerminalStartsInTheFolder sets TERMINAL, so it is cleared here and does not reach later
    // tests.
    unsetenv("TERMINAL");
  }

  std::string Host(const std::string& relative) const {
    return folder_.Path() + "/data/" + relative;
  }
  std::string Output(const std::string& name) const { return folder_.Path() + "/" + name + ".out"; }

  std::string Script(const std::string& name, int exitCode) const {
    const std::string path = folder_.Path() + "/" + name + ".sh";
    const std::string out = Output(name);
    // The script writes to a ".part" file and then renames it. WaitForLines waits only for the
    // final file to exist, so it never reads half-written lines. The first line is the working
    // folder and each argument follows on its own line.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$@\" > '" << out
                        << ".part' && mv '" << out << ".part' '" << out << "'\nexit " << exitCode
                        << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  std::vector<std::string> WaitForLines(const std::string& name) const {
    // Polls every 5 ms for up to 20 s. If the file never appears, the result is empty and the size
    // assertions fail.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(Output(name)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    std::vector<std::string> lines;
    std::ifstream in(Output(name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path() + "/data"};
  std::string savedBus_ = posix::Seams().busCall;
  std::string savedOpener_ = posix::Seams().opener;
};

TEST(FileUriTest, EncodesEverythingThatCouldSplitTheAddress) {
  // A space becomes %20 and a comma %2C, UTF-8 is encoded byte by byte, and ~ _ - . are left as
  // they are.
  EXPECT_EQ(FileUri("/home/me/a b,c.txt"), "file:///home/me/a%20b%2Cc.txt");
  EXPECT_EQ(FileUri("/x/\xC3\xA9t\xC3\xA9"), "file:///x/%C3%A9t%C3%A9");
  EXPECT_EQ(FileUri("/x/~a_b-c.d"), "file:///x/~a_b-c.d");
}

TEST_F(FileManagerTest, FileManagerIsAskedToSelectTheItem) {
  std::error_code ec;
  ASSERT_TRUE(ShowInFileManager("T:\\docs\\a, b.txt", ec)) << ec.message();
  const std::vector<std::string> lines = WaitForLines("bus");
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[6], "org.freedesktop.FileManager1.ShowItems");
  EXPECT_EQ(lines[7], "array:string:" + FileUri(Host("docs/a, b.txt")));
  // Waits long enough for a wrongly started opener to write its output before checking that it did
  // not.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(Output("opener"))) << "the folder opened although the bus answered";
}

TEST_F(FileManagerTest, WithoutAFileManagerTheFolderOpens) {
  posix::Seams().busCall = Script("bus", 1);
  struct Case {
    const char* path;
    std::string opened;
  };
  // With the bus failing, a file opens its parent folder and a folder opens itself. Each run
  // leaves two lines, the working folder and one argument.
  const Case cases[] = {{"T:\\docs\\a, b.txt", Host("docs")}, {"T:\\docs", Host("docs")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove(Output("opener"));
    std::error_code ec;
    ASSERT_TRUE(ShowInFileManager(c.path, ec)) << ec.message();
    const std::vector<std::string> lines = WaitForLines("opener");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.opened);
  }
}

TEST_F(FileManagerTest, MissingItemsAreRefused) {
  std::error_code ec;
  EXPECT_FALSE(ShowInFileManager("T:\\docs\\gone.txt", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(OpenTerminalIn("T:\\docs\\a, b.txt", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
}

TEST_F(FileManagerTest, TerminalStartsInTheFolder) {
  setenv("TERMINAL", Script("terminal", 0).c_str(), 1);
  std::error_code ec;
  ASSERT_TRUE(OpenTerminalIn("T:\\docs", ec)) << ec.message();
  const std::vector<std::string> lines = WaitForLines("terminal");
  ASSERT_EQ(lines.size(), 1u);
  // Both sides are resolved with canonical, since the temp path may reach the folder through a
  // symbolic link.
  EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(Host("docs")));
}

}  // namespace
}  // namespace kavo::platform
