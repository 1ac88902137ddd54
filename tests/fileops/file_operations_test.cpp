/*
 * Exercises TransferItems, TrashItems, UndoOperation and KeepBothName against real files in a temp
 * folder mapped as drive T:, addressed by logical paths such as T:\src\a.txt. Each test writes
 * source and target trees, scripts the conflict and error answers, and may install hooks in
 * platform::posix::Seams() to request a stop or fake a cross-device rename. It then checks the
 * host files, the per-item outcomes, the journal and the progress counts. The fixture puts the
 * seams and the drive mapping back when each test ends, so a hook set in one test never reaches
 * the next. Undo tests feed an earlier result's journal back into UndoOperation.
 */
#include "fileops/file_operations.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "platform/posix/shell_seams.h"
#include "platform/shell_tree.h"

namespace kavo::fileops {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using platform::testing_tree::NamesContaining;
using platform::testing_tree::ReadFile;
using platform::testing_tree::ScopedOrdinaryUser;
using platform::testing_tree::WriteFile;

// The second field is true only in kReplaceAll; the ConflictAnswers test expects it to settle
// every later clash without another question.
constexpr ConflictAnswer kReplace{ConflictChoice::kReplace, false};
constexpr ConflictAnswer kReplaceAll{ConflictChoice::kReplace, true};
constexpr ConflictAnswer kSkip{ConflictChoice::kSkip, false};
constexpr ConflictAnswer kKeepBoth{ConflictChoice::kKeepBoth, false};
constexpr ConflictAnswer kStop{ConflictChoice::kStop, false};

// Answers from a script, in order; a question beyond the script fails the test.
class ScriptedConflicts : public ConflictAsker {
 public:
  explicit ScriptedConflicts(std::deque<ConflictAnswer> answers) : answers_(std::move(answers)) {}
  // The question is recorded before the script is checked, so an unexpected question still shows
  // in `asked` for later expectations.
  ConflictAnswer Ask(const Conflict& conflict) override {
    asked.push_back(conflict);
    // Once the script runs out, the test is marked failed but the run goes on with Skip, so the
    // rest of the checks still report.
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected question about " << conflict.source.path;
      return kSkip;
    }
    const ConflictAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<Conflict> asked;

 private:
  std::deque<ConflictAnswer> answers_;
};

// Gives the same fixed choice to every error and keeps each path and error code in order, so tests
// can count how many times they were asked and compare the codes.
class ScriptedErrors : public ErrorAsker {
 public:
  explicit ScriptedErrors(ErrorChoice choice = ErrorChoice::kSkip) : choice_(choice) {}
  // The path is copied into a std::string because the string_view may not outlive the call.
  ErrorChoice Ask(std::string_view path, const std::error_code& error) override {
    asked.emplace_back(path);
    errors.push_back(error);
    return choice_;
  }
  std::vector<std::string> asked;
  std::vector<std::error_code> errors;

 private:
  ErrorChoice choice_;
};

// Snapshots the whole seam table on construction and writes it back on destruction, so hooks such
// as afterBlockCopied or moveRename installed inside a test are undone when the fixture goes.
class ScopedSeams {
 public:
  ScopedSeams() : saved_(platform::posix::Seams()) {}
  ~ScopedSeams() { platform::posix::Seams() = saved_; }
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;

 private:
  platform::posix::ShellSeams saved_;
};

// Installed as the moveRename seam, it fails every rename with cross_device_link and leaves the
// paths alone, which drives a move down its copy-then-delete path on a single real file system.
bool RenameAcrossDevices(const std::string&, const std::string&, std::error_code& ec) {
  ec = std::make_error_code(std::errc::cross_device_link);
  return false;
}

// Flattens the per-item results into their outcomes alone, in the order the result lists them, so
// a whole run can be compared with one EXPECT_EQ.
std::vector<ItemOutcome> Outcomes(const OperationResult& result) {
  std::vector<ItemOutcome> outcomes;
  for (const ItemResult& item : result.items) outcomes.push_back(item.outcome);
  return outcomes;
}

// Drive T: is a temp folder; files are written by name and content.
class FileOperationsTest : public testing::Test {
 protected:
  // Maps a path relative to the temp folder onto the host, e.g. "dst/a.txt" becomes
  // "<temp>/dst/a.txt".
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }
  void Write(const std::string& relative, const std::string& text) const {
    // Parent folders are made first so a test can write "src/f/sub/s.txt" without creating each
    // level.
    fs::create_directories(fs::path(Host(relative)).parent_path());
    WriteFile(Host(relative), text);
  }
  // Every file below `relative` by path, with its content.
  std::map<std::string, std::string> Files(const std::string& relative) const {
    // Keys are paths relative to `relative` with '/' between parts, e.g. "sub/s.txt"; folders,
    // empty or not, and links do not appear, only regular files.
    std::map<std::string, std::string> files;
    // A missing root gives an empty map rather than an iterator error, so "nothing there" and
    // "folder removed" compare the same way.
    if (!fs::exists(Host(relative))) return files;
    // The iterator does not follow links to folders by default, so a linked folder's contents
    // never show up under the link.
    for (const auto& entry : fs::recursive_directory_iterator(Host(relative))) {
      if (entry.is_regular_file()) {
        files[entry.path().lexically_relative(Host(relative)).string()] =
            ReadFile(entry.path().string());
      }
    }
    return files;
  }
  void ExpectNoLeftovers() const {
    // Looks anywhere under the temp folder for a name containing ".kavo-", so a transfer that
    // stops, fails or finishes must not leave such a name behind.
    EXPECT_EQ(NamesContaining(folder_.Path(), ".kavo-"), std::vector<std::string>{});
  }
  OperationResult Run(const std::vector<std::string>& sources, TransferMode mode,
                      ConflictAsker& conflicts, ErrorAsker& errors, Progress& progress) const {
    // Every Run goes to T:\dst with no new name for the target; tests that need another target or
    // a new name call TransferItems themselves.
    return TransferItems(sources, "T:\\dst", mode, conflicts, errors, progress);
  }

  // Declared before drives_ on purpose: members are built in declaration order, and drives_ reads
  // folder_.Path() while it is built.
  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path()};
  // Built after drives_, so it is destroyed first and any seam a test set is put back before the
  // drive mapping goes.
  ScopedSeams seams_;
};

TEST_F(FileOperationsTest, KeepBothNames) {
  // Only "taken (2).txt" exists, not "taken.txt", so the "taken" case shows numbering starts at
  // (2) and steps past a number already in use to (3).
  Write("dst/taken (2).txt", "");
  struct Case {
    const char* name;
    bool isFolder;
    const char* expected;
  };
  // The suffix goes before the last dot of a file ("archive.tar.gz" gives "archive.tar (2).gz"); a
  // name with no dot or only a leading dot (".bashrc") and any folder ("dir.v1") get it at the
  // end.
  const Case kCases[] = {
      {"a.txt", false, "a (2).txt"},         {"taken.txt", false, "taken (3).txt"},
      {"README", false, "README (2)"},       {".bashrc", false, ".bashrc (2)"},
      {"dir.v1", true, "dir.v1 (2)"},        {"archive.tar.gz", false, "archive.tar (2).gz"},
      {"Größe.txt", false, "Größe (2).txt"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(KeepBothName("T:\\dst", c.name, c.isFolder), c.expected) << c.name;
  }
}

// Sources x.txt (no clash), a.txt and b.txt (both clash with old files in dst).
TEST_F(FileOperationsTest, ConflictAnswers) {
  struct Case {
    const char* description;
    std::deque<ConflictAnswer> answers;
    std::map<std::string, std::string> expectedDst;
    std::vector<ItemOutcome> expectedOutcomes;
    bool journalPartial;
  };
  using enum ItemOutcome;
  // journalPartial is expected true exactly in the cases where a Replace overwrote an old file,
  // and false when nothing old was overwritten.
  const std::vector<Case> kCases = {
      {"replace each",
       {kReplace, kReplace},
       {{"a.txt", "new a"}, {"b.txt", "new b"}},
       {kDone, kDone, kDone},
       true},
      {"replace all: asked once",
       {kReplaceAll},
       {{"a.txt", "new a"}, {"b.txt", "new b"}},
       {kDone, kDone, kDone},
       true},
      {"skip one, replace the other",
       {kSkip, kReplace},
       {{"a.txt", "old a"}, {"b.txt", "new b"}},
       {kDone, kSkipped, kDone},
       true},
      {"keep both: (2) taken, so (3)",
       {kKeepBoth, kSkip},
       {{"a.txt", "old a"}, {"a (3).txt", "new a"}, {"b.txt", "old b"}},
       {kDone, kDone, kSkipped},
       false},
      {"stop at the first clash",
       {kStop},
       {{"a.txt", "old a"}, {"b.txt", "old b"}},
       {kDone, kNotReached, kNotReached},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    // Each case starts from fresh src and dst trees so one case's result cannot leak into the
    // next.
    fs::remove_all(Host("dst"));
    fs::remove_all(Host("src"));
    for (const std::string name : {"x", "a", "b"}) Write("src/" + name + ".txt", "new " + name);
    Write("dst/a.txt", "old a");
    Write("dst/a (2).txt", "old a2");
    Write("dst/b.txt", "old b");
    ScriptedConflicts conflicts(c.answers);
    ScriptedErrors errors;
    Progress progress;
    // x.txt comes first and has no clash, so the first question, if any, is always about a.txt;
    // the checks on asked[0] rely on that order.
    const OperationResult result = Run({"T:\\src\\x.txt", "T:\\src\\a.txt", "T:\\src\\b.txt"},
                                       TransferMode::kCopy, conflicts, errors, progress);
    std::map<std::string, std::string> expected = c.expectedDst;
    // x.txt and "a (2).txt" end up the same in every case, so they are added here instead of in
    // each row.
    expected["x.txt"] = "new x";
    expected["a (2).txt"] = "old a2";
    EXPECT_EQ(Files("dst"), expected);
    EXPECT_EQ(Outcomes(result), c.expectedOutcomes);
    EXPECT_EQ(result.journal.partial, c.journalPartial);
    // The run counts as stopped exactly when its last item was never reached.
    EXPECT_EQ(result.stopped, c.expectedOutcomes.back() == kNotReached);
    ASSERT_FALSE(conflicts.asked.empty());
    EXPECT_EQ(conflicts.asked[0].source.path, "T:\\src\\a.txt");
    EXPECT_EQ(conflicts.asked[0].target.path, "T:\\dst\\a.txt");
    // 5 is the length of "old a", so the question carries the size of the file it would replace.
    EXPECT_EQ(conflicts.asked[0].target.size, 5u);
    EXPECT_TRUE(conflicts.asked[0].replaceAllowed);
    EXPECT_EQ(Files("src").size(), 3u) << "a copy leaves its sources";
    EXPECT_TRUE(errors.asked.empty());
    ExpectNoLeftovers();
  }
}

// Replace by move too: the source goes, the old file is gone only once the new one is there;
// also for a name as long as a name can be (the hidden name beside it must still fit).
TEST_F(FileOperationsTest, ReplaceByMove) {
  // 99 bytes of 'x', then 76 two-byte sequences (152 bytes), then ".txt" (4 bytes): 99 + 152 + 4 =
  // 255 bytes.
  std::string validLong = std::string(99, 'x');
  for (int i = 0; i < 76; ++i) validLong += "\xC3\xA9";  // 255 bytes in all
  validLong += ".txt";
  for (const std::string& name : {std::string("a.txt"), validLong}) {
    SCOPED_TRACE(name.size());
    fs::remove_all(Host("dst"));
    Write("src/" + name, "new a");
    Write("dst/" + name, "old a");
    ScriptedConflicts conflicts({kReplace});
    ScriptedErrors errors;
    Progress progress;
    // The host path is turned into a logical path instead of being spelled out, since the long
    // name has non-ASCII bytes.
    const OperationResult result = Run({platform::ToLogicalPath(Host("src/" + name))},
                                       TransferMode::kMove, conflicts, errors, progress);
    EXPECT_EQ(Outcomes(result), std::vector{ItemOutcome::kDone});
    // gtest evaluates the streamed message only when the expectation fails, so errors[0] is read
    // only when an error was recorded.
    EXPECT_TRUE(errors.asked.empty()) << errors.errors[0].message();
    EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{{name, "new a"}}));
    EXPECT_FALSE(fs::exists(Host("src/" + name)));
    // A move by Replace overwrote an old file, so the journal is expected partial, as in the copy
    // cases.
    EXPECT_TRUE(result.journal.partial);
    ExpectNoLeftovers();
  }
}

// A stop inside the new file of a replace: the old file stays whole, nothing else appears.
TEST_F(FileOperationsTest, StopInsideAReplaceKeepsTheOldFile) {
  // 3 << 20 is 3145728 bytes, so the copy is expected to span more than one block and the hook can
  // fire with part of the file written.
  Write("src/big.bin", std::string(3 << 20, 'n'));
  Write("dst/big.bin", "old");
  std::stop_source stop;
  // The stop is requested from inside the copy loop, after a block is written, so the run meets it
  // in the middle of the new file, not between items.
  platform::posix::Seams().afterBlockCopied = [&stop] { stop.request_stop(); };
  ScriptedConflicts conflicts({kReplace});
  ScriptedErrors errors;
  Progress progress(stop.get_token());
  const OperationResult result =
      Run({"T:\\src\\big.bin"}, TransferMode::kCopy, conflicts, errors, progress);
  EXPECT_TRUE(result.stopped);
  // A stop in the middle of the item's file leaves it not reached, not failed, and
  // ExpectNoLeftovers below shows the part-written file is not left behind.
  EXPECT_EQ(Outcomes(result), std::vector{ItemOutcome::kNotReached});
  EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{{"big.bin", "old"}}));
  EXPECT_TRUE(errors.asked.empty()) << "a stop is no error";
  ExpectNoLeftovers();
}

// A stop between items: those done stay whole, the rest are listed as not reached.
TEST_F(FileOperationsTest, StopHalfWay) {
  std::vector<std::string> sources;
  for (int i = 0; i < 8; ++i) {
    Write("src/f" + std::to_string(i), "file " + std::to_string(i));
    sources.push_back("T:\\src\\f" + std::to_string(i));
  }
  fs::create_directories(Host("dst"));
  std::stop_source stop;
  int copied = 0;
  // The hook counts whole files; on the third it requests a stop, so f0, f1 and f2 finish and
  // f3..f7 are never started.
  platform::posix::Seams().afterFileCopied = [&] {
    if (++copied == 3) stop.request_stop();
  };
  // An empty script: any question at all would fail the test, since dst starts empty.
  ScriptedConflicts conflicts({});
  ScriptedErrors errors;
  Progress progress(stop.get_token());
  const OperationResult result = Run(sources, TransferMode::kCopy, conflicts, errors, progress);
  EXPECT_TRUE(result.stopped);
  const std::vector<ItemOutcome> done(3, ItemOutcome::kDone);
  std::vector<ItemOutcome> expected = done;
  expected.resize(8, ItemOutcome::kNotReached);
  EXPECT_EQ(Outcomes(result), expected);
  EXPECT_EQ(result.itemsDone, 3u);
  EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{
                              {"f0", "file 0"}, {"f1", "file 1"}, {"f2", "file 2"}}));
  // All 8 sources are counted in TotalItems although only 3 were copied, so counting happens
  // before the copying stops.
  EXPECT_EQ(progress.TotalItems(), 8u);
  // One journal entry per finished item; the 5 not reached leave none.
  EXPECT_EQ(result.journal.entries.size(), 3u);
  ExpectNoLeftovers();
}

// A folder onto a folder: asked once for the folder (Replace merges), then per clash inside.
TEST_F(FileOperationsTest, FolderMerge) {
  // The same trees are checked for copy and for move; src and dst are rebuilt each pass so the
  // move's removals do not carry over.
  for (TransferMode mode : {TransferMode::kCopy, TransferMode::kMove}) {
    SCOPED_TRACE(mode == TransferMode::kCopy ? "copy" : "move");
    fs::remove_all(Host("src"));
    fs::remove_all(Host("dst"));
    Write("src/f/x.txt", "new x");
    Write("src/f/y.txt", "new y");
    Write("src/f/sub/s.txt", "new s");
    Write("dst/f/x.txt", "old x");
    Write("dst/f/z.txt", "old z");
    Write("dst/f/sub/t.txt", "old t");
    // Three answers in this order: the folder clash on f is asked first, then the clash on f/sub,
    // then the file clash on x.txt, which asked[2] checks below.
    ScriptedConflicts conflicts({kReplace, kReplace, kSkip});  // f, then sub, then x
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result = Run({"T:\\src\\f"}, mode, conflicts, errors, progress);
    // Replace on the folder merges rather than replaces: z.txt and sub/t.txt, only in dst, stay;
    // y.txt and sub/s.txt are added; x.txt stays old because it was skipped.
    EXPECT_EQ(Files("dst/f"), (std::map<std::string, std::string>{{"x.txt", "old x"},
                                                                  {"y.txt", "new y"},
                                                                  {"z.txt", "old z"},
                                                                  {"sub/s.txt", "new s"},
                                                                  {"sub/t.txt", "old t"}}));
    ASSERT_EQ(conflicts.asked.size(), 3u);
    EXPECT_TRUE(conflicts.asked[0].source.isFolder && conflicts.asked[0].target.isFolder);
    EXPECT_EQ(conflicts.asked[2].source.path, "T:\\src\\f\\x.txt");
    EXPECT_FALSE(result.stopped);
    // The item for f is done although one file inside it was skipped.
    EXPECT_EQ(result.items.back().source, "T:\\src\\f");
    EXPECT_EQ(result.items.back().outcome, ItemOutcome::kDone);
    if (mode == TransferMode::kMove) {
      // The skipped x.txt keeps the source folder; everything else left it.
      EXPECT_EQ(Files("src"), (std::map<std::string, std::string>{{"f/x.txt", "new x"}}));
      // sub was emptied by the move and is gone, while f itself stays because the skipped x.txt is
      // still in it.
      EXPECT_FALSE(fs::exists(Host("src/f/sub")));
    } else {
      EXPECT_EQ(Files("src").size(), 3u);
    }
    ExpectNoLeftovers();
  }
}

// Keep both and Skip for a folder clash: no merge, nothing asked about the contents.
TEST_F(FileOperationsTest, FolderClashKeptBothOrSkipped) {
  struct Case {
    ConflictAnswer answer;
    std::map<std::string, std::string> expectedDst;
    ItemOutcome outcome;
  };
  // Keep both puts the whole source folder beside the old one as "f (2)"; Skip leaves dst as it
  // was.
  const Case kCases[] = {
      {kKeepBoth, {{"f/x.txt", "old x"}, {"f (2)/x.txt", "new x"}}, ItemOutcome::kDone},
      {kSkip, {{"f/x.txt", "old x"}}, ItemOutcome::kSkipped},
  };
  for (const Case& c : kCases) {
    fs::remove_all(Host("dst"));
    Write("src/f/x.txt", "new x");
    Write("dst/f/x.txt", "old x");
    ScriptedConflicts conflicts({c.answer});
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result =
        Run({"T:\\src\\f"}, TransferMode::kMove, conflicts, errors, progress);
    EXPECT_EQ(conflicts.asked.size(), 1u);
    EXPECT_EQ(Files("dst"), c.expectedDst);
    EXPECT_EQ(Outcomes(result), std::vector{c.outcome});
    // In move mode the source folder goes away when it was kept both and stays when it was
    // skipped.
    EXPECT_EQ(fs::exists(Host("src/f")), c.outcome == ItemOutcome::kSkipped);
  }
}

// A link to a folder is carried as a link: moved onto a folder of its name it is a clash of a
// file with a folder, and the folder it names keeps its contents.
TEST_F(FileOperationsTest, LinkToAFolderIsNeverMergedThrough) {
  Write("elsewhere/keep.txt", "keep");
  fs::create_directories(Host("src"));
  // src/f is a link to the elsewhere folder, not a folder of its own.
  fs::create_directory_symlink(Host("elsewhere"), Host("src/f"));
  Write("dst/f/old.txt", "old");
  ScriptedConflicts conflicts({kReplace});
  ScriptedErrors errors;
  Progress progress;
  const OperationResult result =
      Run({"T:\\src\\f"}, TransferMode::kMove, conflicts, errors, progress);
  ASSERT_EQ(conflicts.asked.size(), 1u);
  // A link against a folder may not be replaced, and the Replace answer scripted next ends as
  // skipped.
  EXPECT_FALSE(conflicts.asked[0].replaceAllowed);
  EXPECT_EQ(Outcomes(result), std::vector{ItemOutcome::kSkipped});
  // The folder the link names is untouched, so the move did not carry or empty its contents.
  EXPECT_EQ(Files("elsewhere"), (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
  EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{{"f/old.txt", "old"}}));
}

TEST_F(FileOperationsTest, FileAgainstFolderCanOnlyBeSkippedOrKeptBoth) {
  struct Case {
    ConflictAnswer answer;
    std::map<std::string, std::string> expectedDst;
    ItemOutcome outcome;
  };
  // Replace is not allowed for a file against a folder, so answering it ends as skipped; Keep both
  // gives "n (2)", with no dot in the name to put the number before.
  const Case kCases[] = {
      {kReplace, {{"n/inner.txt", "in folder"}}, ItemOutcome::kSkipped},
      {kKeepBoth, {{"n/inner.txt", "in folder"}, {"n (2)", "file n"}}, ItemOutcome::kDone},
  };
  for (const Case& c : kCases) {
    fs::remove_all(Host("dst"));
    Write("src/n", "file n");
    Write("dst/n/inner.txt", "in folder");
    ScriptedConflicts conflicts({c.answer});
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result =
        Run({"T:\\src\\n"}, TransferMode::kCopy, conflicts, errors, progress);
    ASSERT_EQ(conflicts.asked.size(), 1u);
    EXPECT_FALSE(conflicts.asked[0].replaceAllowed);
    EXPECT_EQ(Files("dst"), c.expectedDst);
    EXPECT_EQ(Outcomes(result), std::vector{c.outcome});
  }
}

// Within one file system a move is a rename (same inode); across, a copy and a delete.
TEST_F(FileOperationsTest, MoveWithinAndAcrossFileSystems) {
  // The within pass runs first because the fake rename installed for the across pass is never
  // removed inside the loop; the fixture's ScopedSeams restores it at the end of the test.
  for (bool across : {false, true}) {
    SCOPED_TRACE(across ? "across" : "within");
    if (across) platform::posix::Seams().moveRename = &RenameAcrossDevices;
    fs::remove_all(Host("src"));
    fs::remove_all(Host("dst"));
    Write("src/tree/a.txt", "aaaa");
    Write("src/tree/deep/b.txt", "bb");
    Write("src/c.txt", "c");
    fs::create_directories(Host("dst"));
    // The folder's inode is read before the move, to tell a rename (same inode at the target) from
    // a copy and delete (a new inode).
    struct stat before {};
    ASSERT_EQ(stat(Host("src/tree").c_str(), &before), 0);
    ScriptedConflicts conflicts({});
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result =
        Run({"T:\\src\\tree", "T:\\src\\c.txt"}, TransferMode::kMove, conflicts, errors, progress);
    EXPECT_EQ(Outcomes(result), std::vector(2, ItemOutcome::kDone));
    EXPECT_EQ(Files("dst"),
              (std::map<std::string, std::string>{
                  {"tree/a.txt", "aaaa"}, {"tree/deep/b.txt", "bb"}, {"c.txt", "c"}}));
    EXPECT_TRUE(Files("src").empty());
    struct stat after {};
    ASSERT_EQ(stat(Host("dst/tree").c_str(), &after), 0);
    // Same inode exactly when the move stayed within one file system; across, moveRename failed
    // and the tree was copied.
    EXPECT_EQ(after.st_ino == before.st_ino, !across);
    // Folders count as items too; bytes are 4 + 2 + 1 = 7 from "aaaa", "bb" and "c".
    EXPECT_EQ(progress.TotalItems(), 5u);  // tree, a.txt, deep, b.txt, c.txt
    EXPECT_EQ(progress.TotalBytes(), 7u);
    EXPECT_EQ(result.bytesDone, 7u);
    EXPECT_EQ(result.itemsDone, 5u);
    // One journal entry per source given, not per file inside the tree.
    ASSERT_EQ(result.journal.entries.size(), 2u);
    EXPECT_EQ(result.journal.entries[0].kind, JournalEntry::Kind::kMoved);
    EXPECT_EQ(result.journal.entries[0].to, "T:\\dst\\tree");
    ExpectNoLeftovers();
  }
}

// A single source given a name of its own lands under that name; clashes are with that name.
TEST_F(FileOperationsTest, SingleSourceUnderANewName) {
  struct Case {
    const char* description;
    std::vector<std::string> sources;
    TransferMode mode;
    const char* targetName;
    std::deque<ConflictAnswer> answers;
    std::map<std::string, std::string> expectedDst;
    std::map<std::string, std::string> expectedSrc;
  };
  // Every case rebuilds src from this map, so expectedSrc can reuse it when a copy leaves the
  // sources as they were.
  const std::map<std::string, std::string> kAllSrc = {
      {"a.txt", "new a"}, {"f/x.txt", "x"}, {"c.txt", "c"}};
  const std::vector<Case> kCases = {
      {"file copied under a new name",
       {"T:\\src\\a.txt"},
       TransferMode::kCopy,
       "b.txt",
       {},
       {{"b.txt", "new a"}, {"old.txt", "old"}},
       kAllSrc},
      {"folder moved under a new name",
       {"T:\\src\\f"},
       TransferMode::kMove,
       "g",
       {},
       {{"g/x.txt", "x"}, {"old.txt", "old"}},
       {{"a.txt", "new a"}, {"c.txt", "c"}}},
      {"clash with the new name replaced",
       {"T:\\src\\a.txt"},
       TransferMode::kCopy,
       "old.txt",
       {kReplace},
       {{"old.txt", "new a"}},
       kAllSrc},
      {"clash with the new name kept both",
       {"T:\\src\\a.txt"},
       TransferMode::kCopy,
       "old.txt",
       {kKeepBoth},
       {{"old.txt", "old"}, {"old (2).txt", "new a"}},
       kAllSrc},
      {"several sources keep their names",
       {"T:\\src\\a.txt", "T:\\src\\c.txt"},
       TransferMode::kCopy,
       "b.txt",
       {},
       {{"a.txt", "new a"}, {"c.txt", "c"}, {"old.txt", "old"}},
       kAllSrc},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    fs::remove_all(Host("src"));
    fs::remove_all(Host("dst"));
    for (const auto& [name, text] : kAllSrc) Write("src/" + name, text);
    Write("dst/old.txt", "old");
    ScriptedConflicts conflicts(c.answers);
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result =
        TransferItems(c.sources, "T:\\dst", c.mode, conflicts, errors, progress, c.targetName);
    EXPECT_EQ(Outcomes(result), std::vector(c.sources.size(), ItemOutcome::kDone));
    EXPECT_EQ(Files("dst"), c.expectedDst);
    EXPECT_EQ(Files("src"), c.expectedSrc);
    if (!c.answers.empty()) {
      ASSERT_EQ(conflicts.asked.size(), 1u);
      // The clash is with the new name in dst, not with the source's own name.
      EXPECT_EQ(conflicts.asked[0].target.path, "T:\\dst\\old.txt");
    }
    EXPECT_TRUE(errors.asked.empty());
    ExpectNoLeftovers();
  }
}

TEST_F(FileOperationsTest, IntoItselfIsRefusedPerItem) {
  // The cases below all run on this one tree in turn; the final check on src shows no refused case
  // changed anything in it.
  Write("src/f/sub/a.txt", "a");
  Write("src/b.txt", "b");
  struct Case {
    const char* source;
    const char* targetFolder;
    TransferMode mode;
    ItemOutcome outcome;
  };
  // Copying or moving a folder into itself or into a folder below it fails, and so does moving a
  // file into the folder it is already in.
  const Case kCases[] = {
      {"T:\\src\\f", "T:\\src\\f", TransferMode::kCopy, ItemOutcome::kFailed},
      {"T:\\src\\f", "T:\\src\\f\\sub", TransferMode::kMove, ItemOutcome::kFailed},
      {"T:\\src\\f", "T:\\src\\f\\sub", TransferMode::kCopy, ItemOutcome::kFailed},
      {"T:\\src\\b.txt", "T:\\src", TransferMode::kMove, ItemOutcome::kFailed},
      // A copy onto itself is a second copy beside it.
      {"T:\\src\\b.txt", "T:\\src", TransferMode::kCopy, ItemOutcome::kDone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.targetFolder);
    ScriptedConflicts conflicts({});
    ScriptedErrors errors;
    Progress progress;
    const OperationResult result =
        TransferItems({c.source}, c.targetFolder, c.mode, conflicts, errors, progress);
    EXPECT_EQ(Outcomes(result), std::vector{c.outcome});
    // Each refused item puts exactly one question to the error asker, and the message names the
    // problem with the word "inside".
    EXPECT_EQ(errors.asked.size(), c.outcome == ItemOutcome::kFailed ? 1u : 0u);
    if (c.outcome == ItemOutcome::kFailed) {
      EXPECT_NE(result.items[0].message.find("inside"), std::string::npos)
          << result.items[0].message;
    }
  }
  // "b (2).txt" comes from the last case: the copy onto itself landed beside b.txt under the Keep
  // both name.
  EXPECT_EQ(Files("src"), (std::map<std::string, std::string>{
                              {"f/sub/a.txt", "a"}, {"b.txt", "b"}, {"b (2).txt", "b"}}));
}

// An unreadable source fails with a message, and the asker's choice decides the rest.
TEST_F(FileOperationsTest, UnreadableSourceIsReported) {
  struct Case {
    ErrorChoice choice;
    std::vector<ItemOutcome> outcomes;
  };
  // Skip lets the next source go on and finish; Stop leaves it not reached.
  const Case kCases[] = {
      {ErrorChoice::kSkip, {ItemOutcome::kFailed, ItemOutcome::kDone}},
      {ErrorChoice::kStop, {ItemOutcome::kFailed, ItemOutcome::kNotReached}},
  };
  for (const Case& c : kCases) {
    fs::remove_all(Host("dst"));
    Write("src/closed.txt", "secret");
    Write("src/open.txt", "open");
    fs::create_directories(Host("dst"));
    // Mode 0 removes every permission bit from closed.txt.
    chmod(Host("src/closed.txt").c_str(), 0);
    ScopedOrdinaryUser::HandOver(folder_.Path());
    ScriptedConflicts conflicts({});
    ScriptedErrors errors(c.choice);
    Progress progress;
    // Declared outside the block so the result outlives the ScopedOrdinaryUser scope; only the Run
    // happens inside it.
    OperationResult result;
    {
      ScopedOrdinaryUser user;
      result = Run({"T:\\src\\closed.txt", "T:\\src\\open.txt"}, TransferMode::kCopy, conflicts,
                   errors, progress);
    }
    EXPECT_EQ(Outcomes(result), c.outcomes);
    ASSERT_EQ(errors.asked, std::vector<std::string>{"T:\\src\\closed.txt"});
    EXPECT_EQ(errors.errors[0], std::errc::permission_denied);
    EXPECT_FALSE(result.items[0].message.empty());
    // A failed read leaves no file, whole or partial, at the target.
    EXPECT_FALSE(fs::exists(Host("dst/closed.txt")));
    EXPECT_EQ(result.stopped, c.choice == ErrorChoice::kStop);
    ExpectNoLeftovers();
  }
}

// A folder stopped half-way keeps its whole files, and undo can take the part away.
TEST_F(FileOperationsTest, FolderStoppedHalfWayCanBeUndone) {
  for (int i = 0; i < 8; ++i) Write("src/f/f" + std::to_string(i), "file " + std::to_string(i));
  fs::create_directories(Host("dst"));
  std::stop_source stop;
  int copied = 0;
  platform::posix::Seams().afterFileCopied = [&] {
    if (++copied == 3) stop.request_stop();
  };
  ScriptedConflicts conflicts({});
  ScriptedErrors errors;
  Progress progress(stop.get_token());
  const OperationResult result =
      Run({"T:\\src\\f"}, TransferMode::kCopy, conflicts, errors, progress);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(Outcomes(result), std::vector{ItemOutcome::kNotReached});
  EXPECT_EQ(Files("dst/f").size(), 3u);
  ExpectNoLeftovers();
  Progress undoProgress;
  const OperationResult undo = UndoOperation(result.journal, errors, undoProgress);
  EXPECT_EQ(Outcomes(undo), std::vector{ItemOutcome::kDone});
  EXPECT_FALSE(fs::exists(Host("dst/f")));
  EXPECT_EQ(Files("src").size(), 8u);
}

// Names that Windows could not hold and non-ASCII ones go through as the host has them.
TEST_F(FileOperationsTest, UnusualNames) {
  const std::string name = "na\xC3\xAFve: \"x\"?*|.txt";
  Write("src/" + name, "new");
  Write("dst/" + name, "old");
  const std::string logical = platform::ToLogicalPath(Host("src/" + name));
  ASSERT_FALSE(logical.empty());
  ScriptedConflicts conflicts({kKeepBoth});
  ScriptedErrors errors;
  Progress progress;
  const OperationResult result = Run({logical}, TransferMode::kCopy, conflicts, errors, progress);
  EXPECT_EQ(Outcomes(result), std::vector{ItemOutcome::kDone});
  EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{
                              {name, "old"}, {"na\xC3\xAFve: \"x\"?*| (2).txt", "new"}}));
}

// Errors met in the target: a read-only folder, and a full file system (a small tmpfs, where
// the machine lets us mount one). Skip all asks once.
TEST_F(FileOperationsTest, TargetErrors) {
  Write("src/a.txt", "aaa");
  Write("src/b.txt", "bbb");
  fs::create_directories(Host("dst"));
  // 0555 removes write permission from dst, so nothing can be created in it.
  chmod(Host("dst").c_str(), 0555);
  ScopedOrdinaryUser::HandOver(folder_.Path());
  ScriptedConflicts conflicts({});
  // Skip all: the first error is asked about, and the second failure is expected to be skipped
  // without a question, which is why errors.errors has one entry.
  ScriptedErrors errors(ErrorChoice::kSkipAll);
  Progress progress;
  OperationResult result;
  {
    ScopedOrdinaryUser user;
    result =
        Run({"T:\\src\\a.txt", "T:\\src\\b.txt"}, TransferMode::kMove, conflicts, errors, progress);
  }
  EXPECT_EQ(Outcomes(result), std::vector(2, ItemOutcome::kFailed));
  EXPECT_EQ(errors.errors, std::vector{std::make_error_code(std::errc::permission_denied)});
  // Both moves failed, so both sources are still in src, and no journal entry is made for them.
  EXPECT_EQ(Files("src").size(), 2u);
  EXPECT_TRUE(result.journal.entries.empty());
}

TEST_F(FileOperationsTest, FullTargetFileSystem) {
  fs::create_directories(Host("small"));
  // Mounting needs euid 0; without it, or when the mount fails, the test is skipped rather than
  // failed.
  if (geteuid() != 0 || mount("tmpfs", Host("small").c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "no small tmpfs can be mounted here";
  }
  // Declared after the skip check so umount runs only when the mount worked; its destructor runs
  // after the later-declared ScopedDrives is gone.
  struct Unmount {
    std::string path;
    ~Unmount() { umount(path.c_str()); }
  } unmount{Host("small")};
  // S: is mapped to the 256k tmpfs next to T:, so the move crosses into a file system too small
  // for big.bin.
  ScopedDrives drives("T:=" + folder_.Path() + ";S:=" + Host("small"));
  // 1 << 20 is 1048576 bytes, four times the 256k size of the tmpfs.
  Write("src/big.bin", std::string(1 << 20, 'b'));
  Write("src/little.txt", "little");
  ScriptedConflicts conflicts({});
  ScriptedErrors errors;
  Progress progress;
  const OperationResult result = TransferItems({"T:\\src\\big.bin", "T:\\src\\little.txt"}, "S:\\",
                                               TransferMode::kMove, conflicts, errors, progress);
  // big.bin fails with no space but little.txt, given next, still fits and is moved, so a full
  // target fails one item and not the run.
  EXPECT_EQ(Outcomes(result), (std::vector{ItemOutcome::kFailed, ItemOutcome::kDone}));
  EXPECT_EQ(errors.errors, std::vector{std::make_error_code(std::errc::no_space_on_device)});
  EXPECT_EQ(Files("small"), (std::map<std::string, std::string>{{"little.txt", "little"}}));
  // The failed move leaves big.bin whole in src.
  EXPECT_EQ(Files("src"),
            (std::map<std::string, std::string>{{"big.bin", std::string(1 << 20, 'b')}}));
  // The tmpfs is outside the fixture's temp folder, so ExpectNoLeftovers would not see it; it is
  // checked here by hand.
  EXPECT_EQ(NamesContaining(Host("small"), ".kavo-"), std::vector<std::string>{});
}

// Undo takes back a copy and a move, but not what changed or what took the old place since.
TEST_F(FileOperationsTest, UndoOfCopyAndMove) {
  Write("src/a.txt", "aaa");
  Write("src/f/b.txt", "bb");
  fs::create_directories(Host("dst"));
  // The same askers and progress are reused across every run and undo in this test; the empty
  // script means no run here may meet a clash.
  ScriptedConflicts conflicts({});
  ScriptedErrors errors;
  Progress progress;
  const OperationResult copy =
      Run({"T:\\src\\a.txt", "T:\\src\\f"}, TransferMode::kCopy, conflicts, errors, progress);
  ASSERT_EQ(copy.journal.entries.size(), 2u);
  {
    // Undo of a clean copy removes both the file and the copied folder and leaves the sources.
    const OperationResult undo = UndoOperation(copy.journal, errors, progress);
    EXPECT_EQ(Outcomes(undo), std::vector(2, ItemOutcome::kDone));
    EXPECT_TRUE(Files("dst").empty());
    EXPECT_EQ(Files("src").size(), 2u);
  }
  const OperationResult again =
      Run({"T:\\src\\a.txt", "T:\\src\\f"}, TransferMode::kCopy, conflicts, errors, progress);
  Write("dst/a.txt", "changed after the copy");
  // "bB" has the same size as "bb" and the folder's time is unchanged, yet undo must still see the
  // change, so change detection does not rest on size or folder time alone.
  Write("dst/f/b.txt", "bB");  // same size, the folder's own time unchanged
  {
    const OperationResult undo = UndoOperation(again.journal, errors, progress);
    EXPECT_EQ(Outcomes(undo), std::vector(2, ItemOutcome::kFailed));
    EXPECT_EQ(Files("dst").size(), 2u) << "a changed copy is kept";
    // Both edited copies are refused, and items[0]'s message contains "Changed".
    EXPECT_NE(undo.items[0].message.find("Changed"), std::string::npos) << undo.items[0].message;
  }
  fs::remove_all(Host("dst"));
  fs::create_directories(Host("dst"));
  const OperationResult move =
      Run({"T:\\src\\a.txt", "T:\\src\\f"}, TransferMode::kMove, conflicts, errors, progress);
  // A new file now sits where the moved a.txt came from.
  Write("src/a.txt", "a new file in the old place");
  {
    const OperationResult undo = UndoOperation(move.journal, errors, progress);
    // Undo reports its items in reverse journal order: f, moved last, comes first and is put back;
    // a.txt comes second and fails because its old place is taken.
    EXPECT_EQ(Outcomes(undo), (std::vector{ItemOutcome::kDone, ItemOutcome::kFailed}));
    EXPECT_EQ(Files("src"), (std::map<std::string, std::string>{
                                {"a.txt", "a new file in the old place"}, {"f/b.txt", "bb"}}));
    EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{{"a.txt", "aaa"}}));
  }
}

// Undo of a merging move puts the emptied source folder back and its contents into it.
TEST_F(FileOperationsTest, UndoOfAMergingMove) {
  Write("src/f/y.txt", "new y");
  Write("dst/f/z.txt", "old z");
  // The one Replace answers the folder clash on f, which merges y.txt into dst/f beside z.txt.
  ScriptedConflicts conflicts({kReplace});
  ScriptedErrors errors;
  Progress progress;
  const OperationResult move =
      Run({"T:\\src\\f"}, TransferMode::kMove, conflicts, errors, progress);
  ASSERT_FALSE(fs::exists(Host("src/f")));
  // A merge that only added files overwrote nothing, so the journal is not partial.
  EXPECT_FALSE(move.journal.partial);
  const OperationResult undo = UndoOperation(move.journal, errors, progress);
  // Two undo steps: the source folder is made again and y.txt moved back into it, while z.txt,
  // which was in dst before, stays.
  EXPECT_EQ(Outcomes(undo), std::vector(2, ItemOutcome::kDone));
  EXPECT_EQ(Files("src"), (std::map<std::string, std::string>{{"f/y.txt", "new y"}}));
  EXPECT_EQ(Files("dst"), (std::map<std::string, std::string>{{"f/z.txt", "old z"}}));
}

class TrashOperationsTest : public FileOperationsTest {
 protected:
  // XDG_DATA_HOME is set below so the Trash is looked for under the temp folder.
  std::string TrashFiles() const { return folder_.Path() + "/xdg/Trash/files"; }
  ScopedEnv dataHome_{"XDG_DATA_HOME", folder_.Path() + "/xdg"};
  // HOME is pointed into the temp folder too, so no run can touch a Trash outside it.
  ScopedEnv home_{"HOME", folder_.Path() + "/home"};
};

TEST_F(TrashOperationsTest, UndoRestoresFromTheTrash) {
  Write("src/a.txt", "first a");
  Write("src/f/b.txt", "b");
  ScriptedErrors errors;
  Progress progress;
  // This first a.txt is trashed on its own, so its journal can be undone later, after a second
  // file of the same name is trashed.
  const OperationResult trashOld = TrashItems({"T:\\src\\a.txt"}, errors, progress);
  Write("src/a.txt", "second a");
  const OperationResult trash = TrashItems({"T:\\src\\a.txt", "T:\\src\\f"}, errors, progress);
  EXPECT_EQ(Outcomes(trash), std::vector(2, ItemOutcome::kDone));
  EXPECT_TRUE(Files("src").empty());
  const OperationResult undo = UndoOperation(trash.journal, errors, progress);
  EXPECT_EQ(Outcomes(undo), std::vector(2, ItemOutcome::kDone));
  EXPECT_EQ(Files("src"),
            (std::map<std::string, std::string>{{"a.txt", "second a"}, {"f/b.txt", "b"}}));
  // Files takes a path relative to the temp folder, so the leading temp path and the '/' after it
  // are cut off.
  EXPECT_EQ(Files(TrashFiles().substr(folder_.Path().size() + 1)).size(), 1u)
      << "the earlier a.txt stays in the Trash";
  // Its old place is taken now: refused, and it stays in the Trash.
  const OperationResult refused = UndoOperation(trashOld.journal, errors, progress);
  EXPECT_EQ(Outcomes(refused), std::vector{ItemOutcome::kFailed});
  // Restoring where a file now exists is refused with file_exists and leaves both files in place.
  EXPECT_EQ(errors.errors.back(), std::errc::file_exists);
  EXPECT_EQ(ReadFile(Host("src/a.txt")), "second a");
  EXPECT_EQ(Files(TrashFiles().substr(folder_.Path().size() + 1)).size(), 1u);
  fs::remove(Host("src/a.txt"));
  // With the old place free again, the same journal can be undone a second time and now succeeds.
  const OperationResult restored = UndoOperation(trashOld.journal, errors, progress);
  EXPECT_EQ(Outcomes(restored), std::vector{ItemOutcome::kDone});
  EXPECT_EQ(ReadFile(Host("src/a.txt")), "first a");
  // The info folder is empty once both items are restored, so a restore takes away the record it
  // came with.
  EXPECT_TRUE(fs::is_empty(folder_.Path() + "/xdg/Trash/info"));
}

}  // namespace
}  // namespace kavo::fileops
