// A damaged disk image is named, never answered from: `kavo find` and `kavo ls` refuse it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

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
using testing_support::DatedZipBytes;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::WriteFile;

// The only text find and ls may give for any of the damages below: exit code 1, nothing on
// standard output, and this one line on standard error.
constexpr const char* kDamaged =
    "kavo: The disk image of D: is damaged. Refresh it to search it again.\n";
// Garbled starts its noise at kFirstInfoLine + kInfoLineBytes, that is 2 + 47 = 49 bytes into the
// info file.
constexpr std::size_t kInfoLineBytes = 47;
constexpr std::size_t kFirstInfoLine = 2;

class ImageDamageTest : public testing::Test {
 protected:
  // Each test starts from a freshly built image of D: holding five files named *-report.txt, one
  // of them inside old.zip. The build is checked with EXPECT rather than ASSERT because gtest's
  // fatal assertions cannot be used in a constructor.
  ImageDamageTest() : drives_("D:=" + drive_.Path() + ":HD") {
    const fs::path root(drive_.Path());
    WriteFile(root / "a-report.txt", "abc");
    WriteFile(root / "notes" / "b-report.txt", "12345");
    WriteFile(root / "notes" / "c-report.txt", "");
    WriteFile(root / "notes" / "old.zip", DatedZipBytes({{"d-report.txt", "zz"}}, 0x5283));
    WriteFile(root / "notes" / "deeper" / "e-report.txt", "e");
    const RunResult built = RunCli({"image", "build", "D:"});
    EXPECT_EQ(built.code, 0) << built.err;
  }

  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

constexpr const char* kRecord = "Archives/HD/D.nvi";
constexpr const char* kInfo = "Archives/HD/D-Info.nvi";

// The control case: with nothing spoiled, find matches all five report files, the zipped one
// included, and ls of notes shows its four entries: b-report.txt, c-report.txt, old.zip and
// deeper.
TEST_F(ImageDamageTest, AnIntactImageAnswers) {
  const RunResult found = RunCli({"--tsv", "find", "report"});
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_EQ(testing_support::Lines(found.out).size(), 5u) << found.out;
  EXPECT_NE(found.out.find("D:\\notes\\b-report.txt\tb-report.txt\tfile\t5\t"), std::string::npos)
      << found.out;
  const RunResult listed = RunCli({"--tsv", "ls", "Archives\\HD\\D:\\notes"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(testing_support::Lines(listed.out).size(), 4u) << listed.out;
}

using testing_support::TempHome;

// A named way to spoil the image; apply edits the files under the test's home after the fixture
// has built them.
struct Damage {
  const char* label;
  std::function<void(const TempHome&)> apply;
};

// 200 bytes of noise from the info line of the first file of the root, "a-report.txt".
std::string Garbled(std::string info) {
  std::mt19937 noise(7);
  // The fixed seed gives the same bytes on every run, so a failure repeats. Bytes 49 to 248 are
  // overwritten, and the loop stops early when the file is shorter.
  const std::size_t from = kFirstInfoLine + kInfoLineBytes;
  for (std::size_t i = from; i < from + 200 && i < info.size(); ++i) {
    info[i] = static_cast<char>(noise() % 256);
  }
  return info;
}

// The prefix of the line of "notes" grows by 5: every later row would take its facts from
// an info line 5 places further on.
std::string PrefixChanged(std::string record) {
  const std::size_t line = record.find("notes>|");
  EXPECT_NE(line, std::string::npos) << record;
  // The four characters before "notes>|" hold a number padded with spaces. For "12  ", stoi reads
  // 12, the count becomes "17", and resize pads it back to "17  ", so the record keeps its length.
  std::string count = std::to_string(std::stoi(record.substr(line - 4, 4)) + 5);
  count.resize(4, ' ');
  return record.replace(line - 4, 4, count);
}

// Keeps the first size / 2 bytes; a 101-byte file keeps 50.
std::string Half(const std::string& text) { return text.substr(0, text.size() / 2); }

// Each damage runs against its own freshly built fixture, so no case meets another's edits.
const Damage kDamages[] = {
    {"record file cut in half",
     [](const TempHome& home) { home.WriteHostFile(kRecord, Half(home.ReadHostFile(kRecord))); }},
    {"info file cut in half",
     [](const TempHome& home) { home.WriteHostFile(kInfo, Half(home.ReadHostFile(kInfo))); }},
    {"200 garbled bytes in the info file",
     [](const TempHome& home) { home.WriteHostFile(kInfo, Garbled(home.ReadHostFile(kInfo))); }},
    {"a prefix changed by 5",
     [](const TempHome& home) {
       home.WriteHostFile(kRecord, PrefixChanged(home.ReadHostFile(kRecord)));
     }},
    {"info file missing",
     [](const TempHome& home) { fs::remove(fs::path(home.HostPath()) / kInfo); }},
};

class ImageDamageCaseTest : public ImageDamageTest, public testing::WithParamInterface<Damage> {};

TEST_P(ImageDamageCaseTest, FindAndLsNameTheDamage) {
  GetParam().apply(home_);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--tsv", "find", "report"},
        std::vector<std::string>{"--tsv", "find", "report", "--in", "D:\\notes"},
        std::vector<std::string>{"--tsv", "ls", "Archives\\HD\\D:"}}) {
    SCOPED_TRACE(args[1] + " " + args.back());
    const RunResult result = RunCli(args);
    // All three commands, including the search limited to D:\notes, must refuse rather than answer
    // from whatever still reads.
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kDamaged);
  }
}

// CaseName turns each label into the name of its test instance.
INSTANTIATE_TEST_SUITE_P(Damages, ImageDamageCaseTest, testing::ValuesIn(kDamages),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.label);
                         });

}  // namespace
}  // namespace kavo::cli
