/*
 * Runs the encrypt, decrypt, lock and unlock commands through RunCli on a temporary folder mapped
 * as drive D:, with passwords fed on standard input through --password-stdin. Each test checks the
 * exit code, what stderr says and the bytes left on disk, showing that refused or failed commands
 * leave the file unchanged. A parameterized suite checks that malformed command lines exit 2 and
 * point to --help.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileops/folder_lock.h"
#include "platform/platform_env.h"
#include "storage/gen_run.h"
#include "support/run_cli.h"
#include "support/temp_home.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::RunCli;
using testing_support::RunResult;

constexpr char kContent[] = "a file for the command line";

// Reads the whole file in binary so encrypted bytes and the trailing marker compare exactly.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CryptCommandTest : public ::testing::Test {
 protected:
  // drive_ is declared before drives_, so its folder exists when drives_ maps it as D:; each test
  // then starts with f.txt holding kContent and an empty Box folder.
  CryptCommandTest() : drives_("D:=" + drive_.Path()) {
    std::ofstream(Host("f.txt"), std::ios::binary) << kContent;
    fs::create_directories(Host("Box"));
  }
  // Host path of a name inside the folder behind D:.
  fs::path Host(const std::string& name) const { return fs::path(drive_.Path()) / name; }

  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

TEST_F(CryptCommandTest, EncryptAndDecryptWithPasswordFromStdin) {
  // The password is the line read from stdin, with its inner space as part of it; stderr must
  // never echo it.
  const RunResult sealed = RunCli({"encrypt", "D:\\f.txt", "--password-stdin"}, "pass word\n");
  ASSERT_EQ(sealed.code, 0) << sealed.err;
  EXPECT_TRUE(ReadHost(Host("f.txt")).ends_with("{Cr?pted"));
  EXPECT_EQ(sealed.err.find("pass word"), std::string::npos);

  // A wrong password exits 1 and leaves the file encrypted; the host path names the same file as
  // D:\f.txt.
  const RunResult wrong = RunCli({"decrypt", Host("f.txt").string(), "--password-stdin"}, "x\n");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("Wrong password"), std::string::npos) << wrong.err;
  EXPECT_TRUE(ReadHost(Host("f.txt")).ends_with("{Cr?pted"));

  // The line ends in \r\n here, yet "pass word" still matches, so the carriage return is not part
  // of the password.
  const RunResult opened = RunCli({"decrypt", "D:\\f.txt", "--password-stdin"}, "pass word\r\n");
  ASSERT_EQ(opened.code, 0) << opened.err;
  EXPECT_EQ(ReadHost(Host("f.txt")), kContent);
}

TEST_F(CryptCommandTest, EncryptingAnEncryptedFileIsRefused) {
  ASSERT_EQ(RunCli({"encrypt", "D:\\f.txt", "--password-stdin"}, "pw\n").code, 0);
  const std::string sealed = ReadHost(Host("f.txt"));
  // A second encrypt is refused with exit 1, and the bytes stay exactly as after the first.
  const RunResult again = RunCli({"encrypt", "D:\\f.txt", "--password-stdin"}, "pw\n");
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("This file is already encrypted."), std::string::npos) << again.err;
  EXPECT_EQ(ReadHost(Host("f.txt")), sealed);
}

TEST_F(CryptCommandTest, EmptyPasswordNeedsYes) {
  // An empty line gives an empty password, which is refused without --yes.
  const RunResult refused = RunCli({"encrypt", "D:\\f.txt", "--password-stdin"}, "\n");
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(ReadHost(Host("f.txt")), kContent);

  // With --yes the file is encrypted anyway, with a warning on stderr.
  const RunResult sealed = RunCli({"--yes", "encrypt", "D:\\f.txt", "--password-stdin"}, "\n");
  ASSERT_EQ(sealed.code, 0) << sealed.err;
  EXPECT_NE(sealed.err.find("not protected"), std::string::npos) << sealed.err;
  // A file encrypted without a password asks for none.
  const RunResult opened = RunCli({"decrypt", "D:\\f.txt"});
  ASSERT_EQ(opened.code, 0) << opened.err;
  EXPECT_EQ(ReadHost(Host("f.txt")), kContent);
}

TEST_F(CryptCommandTest, WithoutPasswordSourceNothingChanges) {
  // Standard input is no terminal here and --password-stdin is missing: the box is cancelled.
  const RunResult result = RunCli({"encrypt", "D:\\f.txt"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(ReadHost(Host("f.txt")), kContent);
}

TEST_F(CryptCommandTest, LockAndUnlockPrintTheNewPath) {
  // Locking renames the folder by appending kLockSuffix and prints the new logical path on stdout;
  // unlocking prints the original path.
  const std::string locked = "D:\\Box" + std::string(kLockSuffix);
  const RunResult lock = RunCli({"lock", "D:\\Box", "--password-stdin"}, "pw\n");
  ASSERT_EQ(lock.code, 0) << lock.err;
  EXPECT_EQ(lock.out, locked + "\n");
  EXPECT_TRUE(fs::is_directory(Host("Box" + std::string(kLockSuffix))));

  // A wrong password exits 1 with a message on stderr.
  const RunResult wrong = RunCli({"unlock", locked, "--password-stdin"}, "nope\n");
  EXPECT_EQ(wrong.code, 1);
  EXPECT_NE(wrong.err.find("Wrong Password"), std::string::npos) << wrong.err;

  const RunResult unlock = RunCli({"unlock", locked, "--password-stdin"}, "pw\n");
  ASSERT_EQ(unlock.code, 0) << unlock.err;
  EXPECT_EQ(unlock.out, "D:\\Box\n");
  EXPECT_TRUE(fs::is_directory(Host("Box")));
}

// A label that becomes the test name, and the arguments of one malformed call.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

class CryptUsageTest : public CryptCommandTest, public ::testing::WithParamInterface<UsageCase> {};

// Every usage error exits 2, and its stderr ends by pointing to --help.
TEST_P(CryptUsageTest, IsAUsageError) {
  const RunResult result = RunCli(GetParam().args);
  EXPECT_EQ(result.code, 2);
  EXPECT_TRUE(result.err.ends_with("--help'\n")) << result.err;
}

// A missing path, one path too many, and an unknown option.
const UsageCase kUsageCases[] = {
    {"no path", {"encrypt"}},
    {"two paths", {"decrypt", "D:\\a", "D:\\b"}},
    {"unknown option", {"lock", "D:\\Box", "--password"}},
};

// The name generator passes each case's label through CaseName to name the test.
INSTANTIATE_TEST_SUITE_P(Cases, CryptUsageTest, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

}  // namespace
}  // namespace kavo::cli
