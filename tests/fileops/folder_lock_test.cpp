/*
 * Tests locking a folder and unlocking it again. Locking renames the folder with kLockSuffix and
 * stores a password hash in a "Desktop .ini" file inside it. Unlocking checks the password,
 * removes that file and restores the old name. Each FolderLockTest maps D: onto a temp folder, and
 * MakeFolder creates a folder with one file whose content must survive. ScriptedPrompter objects
 * supply typed inputs and button answers in order and record the messages and asks. Further tests
 * cover refusals, cancelling, the older password file, and locking through GenRun words and the
 * LockFile and UnlockFile menu commands.
 */
#include "fileops/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform_env.h"
#include "storage/gen_run.h"
#include "support/scripted_prompter.h"

namespace kavo::fileops {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;

// Held as std::string so it can be joined to names with +.
const std::string kSuffix(kLockSuffix);

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHost(const fs::path& path, const std::string& bytes) {
  // trunc replaces any earlier content completely.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FolderLockTest : public ::testing::Test {
 protected:
  // folder_ is built before drives_, so the mapping uses a folder that already exists.
  FolderLockTest() : drives_("D:=" + folder_.Path()) {}

  // A folder holding one file; its logical path.
  std::string MakeFolder(const std::string& name) {
    fs::create_directories(Host(name));
    WriteHost(Host(name) / "inside.txt", "kept as it was");
    return "D:\\" + name;
  }
  fs::path Host(const std::string& name) const { return fs::path(folder_.Path()) / name; }

  TempFolder folder_;
  ScopedDrives drives_;
};

struct RoundTripCase {
  const char* name;
  std::string folder;
  // Consumed in order by the text asks of the lock dialogs; lockAnswers serves the yes/no
  // questions.
  std::vector<std::optional<std::string>> lockInputs;
  std::vector<MsgAnswer> lockAnswers;
  std::string password;
};

class LockRoundTripTest : public FolderLockTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(LockRoundTripTest, LocksAndUnlocksKeepingNameAttributesAndContent) {
  const RoundTripCase& c = GetParam();
  const std::string path = MakeFolder(c.folder);
  // Attributes are taken before locking, so both lock and unlock must keep them, including for the
  // hidden folder case.
  const std::optional<std::uint32_t> attributes = platform::Attributes(path);
  ASSERT_TRUE(attributes);

  ScriptedPrompter locker;
  locker.inputs.assign(c.lockInputs.begin(), c.lockInputs.end());
  locker.answers.assign(c.lockAnswers.begin(), c.lockAnswers.end());
  std::string locked;
  // A trailing backslash is passed, yet the locked path is the plain path plus the suffix.
  ASSERT_EQ(LockFolder(locker, path + "\\", {}, &locked), LockResult::kDone);
  EXPECT_EQ(locked, path + kSuffix);
  EXPECT_FALSE(fs::exists(Host(c.folder)));
  EXPECT_EQ(platform::Attributes(locked), attributes);
  const std::string stored = ReadHost(Host(c.folder + kSuffix) / "Desktop .ini");
  // Stored in the Argon2id encoded form, so the password can be checked but not read back.
  EXPECT_TRUE(stored.starts_with("$argon2id$")) << stored;
  if (!c.password.empty()) {
    // The password text must appear neither in the stored file nor in any shown message.
    EXPECT_EQ(stored.find(c.password), std::string::npos);
    for (const Message& message : locker.shown) {
      EXPECT_EQ(message.text.find(c.password), std::string::npos) << message.text;
    }
  }

  ScriptedPrompter wrong;
  wrong.inputs = {c.password + "x"};
  // One extra character is enough for kWrongPassword, and the folder stays locked.
  EXPECT_EQ(UnlockFolder(wrong, locked), LockResult::kWrongPassword);
  ASSERT_EQ(wrong.shown.size(), 1u);
  EXPECT_EQ(wrong.shown[0].text, "Wrong Password");
  EXPECT_TRUE(fs::exists(Host(c.folder + kSuffix)));

  ScriptedPrompter opener;
  opener.inputs = {c.password};
  std::string unlocked;
  ASSERT_EQ(UnlockFolder(opener, locked, &unlocked), LockResult::kDone);
  EXPECT_EQ(unlocked, path);
  EXPECT_EQ(platform::Attributes(path), attributes);
  // Unlocking removes the password file, leaving only the folder's own content.
  EXPECT_FALSE(fs::exists(Host(c.folder) / "Desktop .ini"));
  EXPECT_EQ(ReadHost(Host(c.folder) / "inside.txt"), "kept as it was");
}

const RoundTripCase kRoundTrips[] = {
    {"with password", "Letters", {"s3cret", "s3cret"}, {}, "s3cret"},
    {"without password", "Open", {""}, {MsgAnswer::kYes}, ""},
    // Long enough that the stored hash cannot hold it by chance.
    {"hidden folder", ".private", {"hidden pw 7", "hidden pw 7"}, {}, "hidden pw 7"},
    {"no asks again then mismatch asks again",
     "Photos \xC3\xA9t\xC3\xA9",
     {"", "first", "typo", "long password of more than 22 characters",
      "long password of more "
      "than 22 characters"},
     {MsgAnswer::kNo},
     "long password of more than 22 characters"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FolderLockTest, CancelLeavesTheFolder) {
  const std::string path = MakeFolder("Keep");
  for (const auto& script : {std::vector<std::optional<std::string>>{std::nullopt},
                             std::vector<std::optional<std::string>>{"pw", std::nullopt}}) {
    ScriptedPrompter prompter;
    prompter.inputs.assign(script.begin(), script.end());
    EXPECT_EQ(LockFolder(prompter, path, {}), LockResult::kCancelled);
    EXPECT_TRUE(fs::exists(Host("Keep") / "inside.txt"));
  }
  ScriptedPrompter question;
  question.inputs = {""};
  // An empty password followed by Cancel on the no-password question also cancels.
  question.answers = {MsgAnswer::kCancel};
  EXPECT_EQ(LockFolder(question, path, {}), LockResult::kCancelled);
  EXPECT_TRUE(fs::exists(Host("Keep")));
}

struct RefusalCase {
  const char* name;
  std::string path;
  LockRefusals refusals;
  std::string messageEnd;
  MsgIcon icon;
};

class LockRefusalTest : public FolderLockTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LockRefusalTest, RefusesWithoutAskingOrRenaming) {
  const RefusalCase& c = GetParam();
  MakeFolder("Docs");
  MakeFolder("Already" + kSuffix);
  ScriptedPrompter prompter;
  EXPECT_EQ(LockFolder(prompter, c.path, c.refusals), LockResult::kRefused);
  // Each refusal comes before any ask and before any rename.
  EXPECT_TRUE(prompter.asked.empty());
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_TRUE(prompter.shown[0].text.ends_with(c.messageEnd)) << prompter.shown[0].text;
  EXPECT_EQ(prompter.shown[0].icon, c.icon);
  EXPECT_TRUE(fs::exists(Host("Docs")));
  EXPECT_FALSE(fs::exists(Host("Docs" + kSuffix)));
}

// Only the end of each message is compared.
const std::string kSystemEnd = "is required for Windows to run properly.";
const std::string kInUseEnd = "Close the program using it and try again.";

const RefusalCase kRefusals[] = {
    {"drive root", "D:\\", {}, kSystemEnd, MsgIcon::kInformation},
    {"listed place in other case",
     "D:\\Docs",
     {{"d:\\DOCS\\"}, false},
     kSystemEnd,
     MsgIcon::kInformation},
    {"my computer mode", "D:\\Docs", {{}, true}, kSystemEnd, MsgIcon::kInformation},
    {"already locked", "D:\\Already" + kSuffix, {}, kSystemEnd, MsgIcon::kInformation},
    {"missing folder", "D:\\Gone", {}, kInUseEnd, MsgIcon::kCritical},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST_F(FolderLockTest, OlderPasswordFileIsAcceptedAndUpgraded) {
  const std::string locked = MakeFolder("Old" + kSuffix);
  const fs::path file = Host("Old" + kSuffix) / "Desktop .ini";
  WriteHost(file,
            "\xE9"
            "cba\r\n");  // "abc\xE9" reversed, written in the ANSI code page

  // A partial password fails and leaves the file byte for byte as it was.
  EXPECT_FALSE(CheckFolderPassword(locked, "abc"));
  EXPECT_EQ(ReadHost(file),
            "\xE9"
            "cba\r\n");  // a failed check changes nothing

  // The correct UTF-8 password matches the older file and rewrites it in the Argon2id form. The
  // next check matches against that new form.
  EXPECT_TRUE(CheckFolderPassword(locked, "abc\xC3\xA9"));
  EXPECT_TRUE(ReadHost(file).starts_with("$argon2id$"));
  EXPECT_TRUE(CheckFolderPassword(locked, "abc\xC3\xA9"));
  // Reversing the typed text does not match, so the older stored bytes are reversed before the
  // comparison, not the input.
  EXPECT_FALSE(CheckFolderPassword(locked,
                                   "\xC3\xA9"
                                   "cba"));

  ScriptedPrompter opener;
  opener.inputs = {"abc\xC3\xA9"};
  EXPECT_EQ(UnlockFolder(opener, locked), LockResult::kDone);
  EXPECT_TRUE(fs::exists(Host("Old") / "inside.txt"));
  EXPECT_FALSE(fs::exists(Host("Old") / "Desktop .ini"));
}

TEST_F(FolderLockTest, OlderEmptyPasswordAndMissingFileTakeAnEmptyAnswer) {
  const std::string empty = MakeFolder("E" + kSuffix);
  // A file holding only CR LF, or no file at all, both accept only an empty password.
  WriteHost(Host("E" + kSuffix) / "Desktop .ini", "\r\n");
  const std::string missing = MakeFolder("M" + kSuffix);
  for (const std::string& locked : {empty, missing}) {
    SCOPED_TRACE(locked);
    EXPECT_FALSE(CheckFolderPassword(locked, "x"));
    EXPECT_TRUE(CheckFolderPassword(locked, ""));
  }
}

TEST_F(FolderLockTest, ObjectUtilityWordsLockAndUnlock) {
  const std::string path = MakeFolder("Words");
  ScriptedPrompter prompter;
  // Two inputs serve the lock (password and repeat), and one serves the unlock.
  prompter.inputs = {"pw", "pw", "pw"};
  UtilityContext context(prompter);
  std::string word = "F>";
  std::string arg = path;
  // GenRun returns an empty string for both words, "F>" to lock and "F<" to unlock.
  EXPECT_EQ(GenRun(context, word, arg, ""), "");
  EXPECT_TRUE(fs::exists(Host("Words" + kSuffix) / "inside.txt"));

  word = "F<";
  arg = path + kSuffix;
  EXPECT_EQ(GenRun(context, word, arg, ""), "");
  EXPECT_TRUE(fs::exists(Host("Words") / "inside.txt"));
}

TEST_F(FolderLockTest, MenuCommandsTakeFoldersAndFiles) {
  const std::string folder = MakeFolder("Menu");
  WriteHost(Host("file.txt"), "a file long enough to encrypt");
  ScriptedPrompter prompter;
  // Six inputs: two locks take two each and two unlocks take one each, 2*2 + 2*1 = 6.
  prompter.inputs = {"pw", "pw", "pw", "pw", "pw", "pw"};
  Progress progress;

  EXPECT_TRUE(LockFile(prompter, folder, "Menu", {}, progress));
  EXPECT_TRUE(LockFile(prompter, "D:\\file.txt", "file.txt", {}, progress));
  // The beep count is 1 after the two locks and 2 after the two unlocks.
  EXPECT_EQ(prompter.beeps, 1);
  EXPECT_TRUE(fs::exists(Host("Menu" + kSuffix)));
  EXPECT_TRUE(IsEncryptedFile("D:\\file.txt"));

  EXPECT_TRUE(UnlockFile(prompter, folder + kSuffix, {}, progress));
  EXPECT_TRUE(UnlockFile(prompter, "D:\\file.txt", {}, progress));
  EXPECT_EQ(prompter.beeps, 2);
  EXPECT_TRUE(fs::exists(Host("Menu") / "inside.txt"));
  EXPECT_EQ(ReadHost(Host("file.txt")), "a file long enough to encrypt");
}

}  // namespace
}  // namespace kavo::fileops
