/*
 * Tests the io class's file calls against a temporary home folder, with a scripted prompter
 * catching every message and beep. Save writes text with a trailing CR LF and replaces the file,
 * loadf reads it back without that ending, SaveB overwrites from the start without truncating, and
 * LoadB reads a range of bytes counted from 1, with the length passed by reference. Failures are
 * checked through the prompter: a failed Save beeps, a failed loadf shows one critical message
 * naming the path, and LoadB returns empty when an open blocks for longer than the limit set with
 * SetSlowOpenLimit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "storage/io.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

class IoFilesTest : public ::testing::Test {
 protected:
  TempHome home_;
  ScriptedPrompter prompter_;
  // Members are initialised in declaration order, so prompter_ is already built when io_ is
  // constructed from it; keep these fields in this order.
  io io_{prompter_};

  // Paths given to io are the home's logical form joined with a backslash, while ReadHostFile and
  // HostPath reach the same file from the host side.
  std::string Path(const std::string& name) const { return home_.Logical() + "\\" + name; }
};

TEST_F(IoFilesTest, SaveAddsCrLfAndLoadfDropsIt) {
  EXPECT_TRUE(io_.Save("abc", Path("a.txt")));
  EXPECT_EQ(home_.ReadHostFile("a.txt"), "abc\r\n");
  EXPECT_EQ(io_.loadf(Path("a.txt")), "abc");
  EXPECT_TRUE(io_.Save("", Path("a.txt")));  // replaces, never appends
  EXPECT_EQ(home_.ReadHostFile("a.txt"), "\r\n");
  EXPECT_EQ(io_.loadf(Path("a.txt")), "");
  // Successful saves and loads show no message and never beep.
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(prompter_.beeps, 0);
}

TEST_F(IoFilesTest, SaveThatCannotReplaceFallsBackAndBeeps) {
  // A folder cannot be replaced by a file, nor written into: the fallback fails too.
  std::filesystem::create_directory(home_.HostPath() + "/dir.nvi");
  EXPECT_FALSE(io_.Save("text", Path("dir.nvi")));
  // The whole failed save beeps exactly once.
  EXPECT_EQ(prompter_.beeps, 1);
  EXPECT_TRUE(std::filesystem::is_directory(home_.HostPath() + "/dir.nvi"));
}

TEST_F(IoFilesTest, SaveBWritesFromTheStartWithoutShortening) {
  home_.WriteHostFile("b.bin", "0123456789");
  io_.SaveB("ab", Path("b.bin"));
  // Only the first two bytes change; the file keeps its ten-byte length.
  EXPECT_EQ(home_.ReadHostFile("b.bin"), "ab23456789");
  // A missing target is created and holds only the written bytes.
  io_.SaveB("new", Path("created.bin"));
  EXPECT_EQ(home_.ReadHostFile("created.bin"), "new");
}

TEST_F(IoFilesTest, LoadfFailuresAreShown) {
  home_.WriteHostFile("short.txt", "x");
  for (const char* name : {"short.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so each pass counts only its own message.
    prompter_.shown.clear();
    EXPECT_EQ(io_.loadf(Path(name)), "");
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, Path(name));
    EXPECT_FALSE(prompter_.shown[0].title.empty());
    EXPECT_EQ(prompter_.shown[0].icon, MsgIcon::kCritical);
  }
}

// start counts from 1, and 0 also means the beginning; length 0 asks for the whole file and is set
// to the file's length on return, while a nonzero length is kept even when it runs past the end.
struct LoadCase {
  const char* why;
  std::uint64_t start;
  std::uint64_t length;
  std::string expected;
  std::uint64_t lengthAfter;
};

TEST_F(IoFilesTest, LoadBRanges) {
  home_.WriteHostFile("ten.bin", "0123456789");
  const LoadCase cases[] = {
      {"whole file, length reported", 0, 0, "0123456789", 10},
      {"bytes 4 to 6 (positions count from 1)", 4, 3, "345", 3},
      {"start 1 is the beginning", 1, 2, "01", 2},
      {"past the end stays NUL", 9, 4, std::string("89\0\0", 4), 4},
      {"whole file from a start keeps the full length", 3, 0, std::string("23456789\0\0", 10), 10},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.why);
    // length is both input and output, so each case starts from a fresh copy.
    std::uint64_t length = c.length;
    EXPECT_EQ(io_.LoadB(Path("ten.bin"), c.start, length), c.expected);
    EXPECT_EQ(length, c.lengthAfter);
  }
  std::uint64_t length = 0;
  // A missing file returns empty and leaves length at 0.
  EXPECT_EQ(io_.LoadB(Path("missing.bin"), 0, length), "");
  EXPECT_EQ(length, 0u);
}

TEST_F(IoFilesTest, LoadBGivesUpOnAnOpenThatHangs) {
  // Opening a FIFO for reading blocks until a writer comes: a stand-in for a sleeping drive.
  const std::string fifo = home_.HostPath() + "/slow";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A short limit makes LoadB abandon the blocked FIFO open after about 100 ms instead of waiting
  // for a writer.
  io_.SetSlowOpenLimit(std::chrono::milliseconds(100));
  std::uint64_t length = 0;
  EXPECT_EQ(io_.LoadB(Path("slow"), 0, length), "");
  // Release the abandoned open so that its thread can end.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(writer, 0);
  if (writer >= 0) close(writer);
}

}  // namespace
}  // namespace kavo
