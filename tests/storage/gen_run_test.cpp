/*
 * Tests the helpers behind GenRun and the dispatch itself. FixPath, DisplayName, ShortDisplayPath,
 * SplitTag and RemoveLockSuffix are each checked from a table whose rows carry a reason that
 * SCOPED_TRACE prints on failure. DisplayName and ShortDisplayPath read a DisplayPaths built by
 * SamplePaths, which the fixture also copies into its UtilityContext so that GenRun resolves the
 * same folders and drives. The fixture's ScriptedPrompter records what GenRun asks or shows and
 * answers from a scripted queue, which lets the tests confirm that the plain words show nothing
 * and that ASK opens one input box.
 */
#include "storage/gen_run.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_prompter.h"

namespace kavo {
namespace {

using testing_support::ScriptedPrompter;

// cutMark is passed to FixPath; with an empty one a slash in the path stays.
struct FixCase {
  const char* path;
  const char* cutMark;
  const char* fixed;
  const char* why;
};

constexpr FixCase kFixes[] = {
    {"C:\\", "", "C:", "a root loses its separator"},
    {"c:\\\\windows", "", "c:\\windows", "doubled separators after a root collapse"},
    {"c:\\\\a\\\\b\\", "", "c:\\a\\b", "every doubled separator, then the trailing one"},
    {"c:\\\\\\a", "", "c:\\\\a", "one pass: three separators become two"},
    {"c:\\a/</", "", "c:\\a", "the duplicate-key mark and what follows go"},
    {"c:\\a/</c:\\b\\", "", "c:\\a", "also when more follows the mark"},
    {"c:\\a/x", "/", "c:\\a", "cut at the cut mark"},
    {"c:\\a/x", "", "c:\\a/x", "no cut mark: a slash stays"},
    {"c:\\a\\/x", "/", "c:\\a", "the trailing separator goes after the cut"},
    {"\\\\server\\share\\", "", "\\\\server\\share", "a network path keeps its leading pair"},
    {"\\\\server\\\\share", "", "\\\\server\\\\share", "no collapse unless after a root"},
    {"c:\\a\\\\", "", "c:\\a\\", "only one trailing separator is removed"},
    {"C:", "", "C:", "nothing to do"},
    {"", "", "", "empty"},
    {"éa\\b\\\\c", "", "éa\\b\\\\c", "the fourth character, not the fourth byte"},
};

TEST(FixPathTest, NormalisesKeysAndPaths) {
  for (const FixCase& c : kFixes) {
    SCOPED_TRACE(std::string(c.why) + " [" + c.path + "]");
    EXPECT_EQ(FixPath(c.path, c.cutMark), c.fixed);
  }
}

// Drive keys are lower case, yet rows using "C:" match them, so the drive lookup ignores case.
DisplayPaths SamplePaths() {
  DisplayPaths paths;
  paths.myComputer = "My Computer";
  paths.documents = "C:\\Users\\me\\Documents";
  paths.desktop = "C:\\Users\\me\\Desktop";
  paths.drives = {{"c:", "System (C:)"}, {"d:", "Data (D:)"}};
  return paths;
}

struct DisplayCase {
  const char* path;
  const char* fallback;
  const char* shown;      // "Sh"
  const char* shortened;  // "Shrt"
  const char* why;
};

// shown is the DisplayName result and shortened the ShortDisplayPath result. A drive root or a
// known folder gives the same text for both. Inside a known folder only the shortened form starts
// at the folder's name; it matches the folder ignoring case, while DisplayName compares exactly. A
// drive missing from paths.drives gives "" even when a fallback is set.
constexpr DisplayCase kDisplays[] = {
    {"C:\\", "", "System (C:)", "System (C:)", "a drive root shows the drive's text"},
    {"c:", "x", "System (C:)", "System (C:)", "a bare drive in any case"},
    {"D:\\", "", "Data (D:)", "Data (D:)", "another drive"},
    {"E:\\", "fallback", "", "", "a drive the window does not know: nothing"},
    {"C:\\Users\\me\\Documents", "", "Documents", "Documents", "the documents folder itself"},
    {"C:\\Users\\me\\Desktop", "x", "Desktop", "Desktop",
     "the desktop folder wins over a fallback"},
    {"C:\\Windows", "", "C:\\Windows", "C:\\Windows", "an ordinary folder: its path"},
    {"C:\\Windows", "Windows", "Windows", "Windows", "an ordinary folder: the fallback"},
    {"C:\\Users\\me\\Documents\\Letters\\a.doc", "", "C:\\Users\\me\\Documents\\Letters\\a.doc",
     "Documents\\Letters\\a.doc", "inside documents: shortened from the folder's name"},
    {"C:\\Users\\me\\Desktop\\b.txt", "b", "b", "Desktop\\b.txt", "inside the desktop"},
    {"c:\\users\\ME\\desktop\\b.txt", "", "c:\\users\\ME\\desktop\\b.txt", "desktop\\b.txt",
     "the folder test ignores case; the path keeps its own"},
    {"c:\\users\\me\\documents", "", "c:\\users\\me\\documents", "documents",
     "Sh compares the folder itself exactly"},
};

TEST(DisplayNameTest, NamesPlacesAsTheWindowShowsThem) {
  const DisplayPaths paths = SamplePaths();
  for (const DisplayCase& c : kDisplays) {
    SCOPED_TRACE(std::string(c.why) + " [" + c.path + "]");
    EXPECT_EQ(DisplayName(paths, c.path, c.fallback), c.shown);
    EXPECT_EQ(ShortDisplayPath(paths, c.path, c.fallback), c.shortened);
  }
}

TEST(DisplayNameTest, UnknownFoldersMatchNothing) {
  DisplayPaths paths;  // start-up: nothing known yet
  EXPECT_EQ(ShortDisplayPath(paths, "C:\\a\\b", ""), "C:\\a\\b");
  EXPECT_EQ(DisplayName(paths, "C:\\", "x"), "");
}

// key starts as "old", so the row without a mark can show it is left untouched; the returned rest
// keeps the mark itself.
TEST(SplitTagTest, SplitsAtTheFirstMark) {
  struct Row {
    const char* tag;
    const char* rest;
    const char* key;
    const char* why;
  };
  const Row rows[] = {
      {"c:\\x>fol>16", ">fol>16", "c:\\x", "key before the first mark"},
      {">fol", ">fol", "", "an empty key"},
      {"c:\\x>", ">", "c:\\x", "nothing after the mark"},
      {"c:\\x", "", "old", "no mark: the key stays as it was"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string key = "old";
    EXPECT_EQ(SplitTag(row.tag, key), row.rest);
    EXPECT_EQ(key, row.key);
  }
}

TEST(RemoveLockSuffixTest, RemovesOnlyFromLockedNames) {
  const std::string suffix(kLockSuffix);
  struct Row {
    std::string name;
    std::string plain;
    const char* why;
  };
  // Only a name ending in the suffix is changed, and then every occurrence is removed; the fifth
  // row appends only the first 38 characters of kLockSuffix, which does not count.
  const Row rows[] = {
      {"C:\\Files" + suffix, "C:\\Files", "a locked folder"},
      {"C:\\Files", "C:\\Files", "no suffix: unchanged"},
      {"a" + suffix + "\\b" + suffix, "a\\b", "every occurrence goes once the name ends with it"},
      {"a" + suffix + "\\b", "a" + suffix + "\\b", "a suffix inside only: unchanged"},
      {"C:\\Files" + suffix.substr(0, 38), "C:\\Files" + suffix.substr(0, 38),
       "an incomplete suffix"},
      {"C:\\Files.{21ec2020-3aea-1069-a2dd-08002b30309d}",
       "C:\\Files.{21ec2020-3aea-1069-a2dd-08002b30309d}", "the class id is matched exactly"},
      {suffix, "", "the suffix alone"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(RemoveLockSuffix(row.name), row.plain);
  }
}

// Gives each test a UtilityContext whose prompts go to a ScriptedPrompter and whose paths are the
// sample ones.
class GenRunTest : public ::testing::Test {
 protected:
  ScriptedPrompter prompter_;
  // context_ is built from prompter_, which is declared first and so is already constructed;
  // reordering these members would pass it before construction.
  UtilityContext context_{prompter_};

  // SetUp runs before each test, so every test starts with the sample folders and drives.
  void SetUp() override { context_.paths = SamplePaths(); }
};

TEST_F(GenRunTest, DispatchesWordsToTheirFunctions) {
  struct Row {
    const char* word;
    const char* a1;
    const char* a2;
    const char* result;
    const char* a1After;
  };
  const std::string locked = "C:\\F" + std::string(kLockSuffix);
  // a1After shows that only TK writes back to a1, replacing "old" with the key before the first
  // mark. Lower-case "fix" and unknown words return "" and change nothing.
  const Row rows[] = {
      {"Fix", "c:\\a/x", "/", "c:\\a", "c:\\a/x"},
      {"Sh", "C:\\", "", "System (C:)", "C:\\"},
      {"Shrt", "C:\\Users\\me\\Desktop\\b.txt", "", "Desktop\\b.txt",
       "C:\\Users\\me\\Desktop\\b.txt"},
      {"TK", "old", "c:\\x>fol>16", ">fol>16", "c:\\x"},
      {"K", locked.c_str(), "", "C:\\F", locked.c_str()},
      {"reg", "C:\\lib.dll", "", "", "C:\\lib.dll"},
      {"fix", "C:\\", "", "", "C:\\"},  // words are case-sensitive
      {"UtilityCommand", "x", "y", "", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.word) + " [" + row.a1 + "]");
    std::string word = row.word;
    std::string a1 = row.a1;
    EXPECT_EQ(GenRun(context_, word, a1, row.a2), row.result);
    EXPECT_EQ(a1, row.a1After);
    EXPECT_EQ(word, row.word);
  }
  // None of the dispatched words may go through the prompter.
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(GenRunTest, AskShowsAnInputBox) {
  // The first call takes "answer"; the second takes nullopt, a cancelled box, which GenRun turns
  // into "".
  prompter_.inputs = {std::string("answer"), std::nullopt};
  std::string word = "ASK";
  std::string prompt = "Password hint?";
  EXPECT_EQ(GenRun(context_, word, prompt, "Lock"), "answer");
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].prompt, "Password hint?");
  EXPECT_EQ(prompter_.asked[0].title, "Lock");
  EXPECT_EQ(prompter_.asked[0].initial, "");
  EXPECT_EQ(GenRun(context_, word, prompt, "Lock"), "");  // cancelled
}

TEST_F(GenRunTest, RegisteredWordsMayAnswerThroughTheWord) {
  // The handler receives word and a1 by reference and GenRun passes them on, so whatever it writes
  // into either reaches the caller, while its return value becomes the result.
  GenRunCommands().Register(
      "test.lock", [](UtilityContext&, std::string& word, std::string& a1, const std::string&) {
        word = "7";  // the last dialog answer, as the lock words leave it
        a1 += "!";
        return std::string();
      });
  std::string word = "test.lock";
  std::string a1 = "C:\\F";
  EXPECT_EQ(GenRun(context_, word, a1, ""), "");
  EXPECT_EQ(word, "7");
  EXPECT_EQ(a1, "C:\\F!");
}

}  // namespace
}  // namespace kavo
