/*
 * Drives the file-operation words through UtilityCommand on drive T:, which is mapped onto a temp
 * folder. Each test checks the resulting file tree, the Trash, the list entries removed and the
 * messages shown. With no runner in the context, the words act on the files themselves and ask
 * through the ScriptedPrompter. With a FileOperationSink set as `context_.fileOperations`, they
 * only build a FileOperationRequest, hand it over and return the sink's answer as text. Undo is
 * checked through DirectFileOperations and its last journal, and Shell Open through the opener
 * path held in the POSIX seams, which the open test restores.
 */
#include "fileops/file_operation_words.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "platform/posix/shell_seams.h"
#include "platform/shell_tree.h"
#include "support/scripted_prompter.h"

namespace kavo::fileops {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using platform::testing_tree::ReadFile;
using platform::testing_tree::WriteFile;
using testing_support::ScriptedPrompter;
using Files = std::map<std::string, std::string>;
using Kind = FileOperationRequest::Kind;

// Records only the keys the words take off the item list; the other members do nothing and the
// list reports no items.
class FakeItemList final : public ItemListSink {
 public:
  std::vector<std::string> removed;
  void AddDamagedItem(const DamagedItem&) override {}
  std::size_t ItemCount() const override { return 0; }
  void ShowCorruptCount(std::string_view) override {}
  void RemoveItem(std::string_view key) override { removed.emplace_back(key); }
};

// Drive T: is a temp folder with its own Trash; the words run through the command table.
class FileOperationWordsTest : public testing::Test {
 protected:
  std::string Host(const std::string& relative) const { return root_.Path() + "/" + relative; }
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(fs::path(Host(relative)).parent_path());
    WriteFile(Host(relative), text);
  }
  void WriteAll(const Files& files) const {
    for (const auto& [name, text] : files) Write(name, text);
  }
  // Every file below `relative` (the whole drive when empty), Trash and home left out.
  Files Tree(const std::string& relative = "") const {
    Files files;
    const fs::path top = relative.empty() ? fs::path(root_.Path()) : fs::path(Host(relative));
    if (!fs::exists(top)) return files;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::end(it); ++it) {
      const std::string name = it->path().lexically_relative(top).string();
      if (relative.empty() && (name == "xdg" || name == "home")) {
        // Keeps the iterator from descending into the skipped folder, so its files never reach the
        // result.
        it.disable_recursion_pending();
      } else if (it->is_regular_file()) {
        files[name] = ReadFile(it->path().string());
      }
    }
    return files;
  }
  // XDG_DATA_HOME points into the drive, so the Trash keeps its files in xdg/Trash/files there.
  Files Trashed() const { return Tree("xdg/Trash/files"); }
  // The cases pass their flags as the third argument.
  std::string Run(std::string_view word, std::string a1, std::string a2 = {}, std::string a3 = {}) {
    return UtilityCommand(context_, word, a1, a2, a3);
  }

  TempFolder root_;
  // root_ is declared first, so its path already exists when the drive mapping and the environment
  // overrides are set up from it.
  ScopedDrives drives_{"T:=" + root_.Path()};
  ScopedEnv dataHome_{"XDG_DATA_HOME", root_.Path() + "/xdg"};
  // Pointing HOME into the temp folder keeps the operations away from the real home folder.
  ScopedEnv home_{"HOME", root_.Path() + "/home"};
  ScriptedPrompter prompter_;
  FakeItemList list_;
  UtilityContext context_{prompter_};

  // The context gets the fake list only in SetUp, so every word can report removed items.
  void SetUp() override { context_.items = &list_; }
};

const Files kStart = {{"src/a.txt", "a"}, {"src/b.txt", "b"}, {"src/f/x.txt", "x"}};

// The tree after `changes`: a file with text "-" is gone, anything else is there with that text.
Files StartWith(const Files& changes) {
  Files files = kStart;
  for (const auto& [name, text] : changes) {
    if (text == "-") {
      files.erase(name);
    } else {
      files[name] = text;
    }
  }
  return files;
}

TEST_F(FileOperationWordsTest, CopyMoveAndDelete) {
  using enum MsgAnswer;
  struct Case {
    const char* description;
    const char* word;
    std::string a1;
    std::string a2;
    const char* flags;
    Files before;  // beside kStart
    std::deque<MsgAnswer> answers;
    const char* result;
    Files after;  // changes to kStart and `before`
    Files trashed;
    std::vector<std::string> removed;
    std::vector<std::string> questions;  // the start of each text shown
  };
  // Two entries separated by NUL and closed by two NULs; the list delete case uses a single
  // closing NUL.
  const std::string list = std::string("T:\\src\\a.txt") + '\0' + "T:\\src\\f" + '\0' + '\0';
  // Results are "0" when the word ran, "1" when a question was cancelled or a delete declined, "2"
  // when an item failed and the error question was answered, and "" when the source folder is
  // missing. A declined clash still gives "0" and changes nothing.
  const std::vector<Case> kCases = {
      {"copy into a folder",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\dst",
       "0",
       {},
       {},
       "0",
       {{"dst/a.txt", "a"}},
       {},
       {},
       {}},
      {"copy to a new path, tags cut off",
       "Cpy",
       "T:\\src\\a.txt>tag",
       "T:\\dst\\n.txt>x",
       "0",
       {},
       {},
       "0",
       {{"dst/n.txt", "a"}},
       {},
       {},
       {}},
      {"copy into a drive root",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\",
       "0",
       {},
       {},
       "0",
       {{"a.txt", "a"}},
       {},
       {},
       {}},
      {"move out of a drive root",
       "Cpm",
       "T:\\r.txt",
       "T:\\dst",
       "0",
       {{"r.txt", "r"}},
       {},
       "0",
       {{"r.txt", "-"}, {"dst/r.txt", "r"}},
       {},
       {"T:\\r.txt"},
       {}},
      {"copy of a folder to a new path",
       "Cpy",
       "T:\\src\\f",
       "T:\\dst\\g",
       "0",
       {},
       {},
       "0",
       {{"dst/g/x.txt", "x"}},
       {},
       {},
       {}},
      {"move leaves the list",
       "Cpm",
       "T:\\src\\a.txt",
       "T:\\dst",
       "66",
       {},
       {},
       "0",
       {{"src/a.txt", "-"}, {"dst/a.txt", "a"}},
       {},
       {"T:\\src\\a.txt"},
       {}},
      {"move of a NUL-separated list",
       "Cpm",
       list,
       "T:\\dst",
       "0",
       {},
       {},
       "0",
       {{"src/a.txt", "-"}, {"src/f/x.txt", "-"}, {"dst/a.txt", "a"}, {"dst/f/x.txt", "x"}},
       {},
       {"T:\\src\\a.txt", "T:\\src\\f"},
       {}},
      {"clash: yes replaces",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\dst",
       "0",
       {{"dst/a.txt", "old"}},
       {kYes},
       "0",
       {{"dst/a.txt", "a"}},
       {},
       {},
       {"The target already holds a file"}},
      {"clash: no skips",
       "Cpm",
       "T:\\src\\a.txt",
       "T:\\dst",
       "0",
       {{"dst/a.txt", "old"}},
       {kNo},
       "0",
       {},
       {},
       {},
       {"The target already holds a file"}},
      {"clash: cancel stops",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\dst",
       "0",
       {{"dst/a.txt", "old"}},
       {kCancel},
       "1",
       {},
       {},
       {},
       {"The target already holds a file"}},
      {"clash with 16: replaced unasked",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\dst",
       "16",
       {{"dst/a.txt", "old"}},
       {},
       "0",
       {{"dst/a.txt", "a"}},
       {},
       {},
       {}},
      {"clash of folders: yes merges",
       "Cpy",
       "T:\\src\\f",
       "T:\\dst",
       "0",
       {{"dst/f/y.txt", "y"}},
       {kYes},
       "0",
       {{"dst/f/x.txt", "x"}},
       {},
       {},
       {"The target already holds a folder"}},
      {"new path taken: yes replaces",
       "Cpy",
       "T:\\src\\b.txt",
       "T:\\dst\\n.txt",
       "0",
       {{"dst/n.txt", "old"}},
       {kYes},
       "0",
       {{"dst/n.txt", "b"}},
       {},
       {},
       {"The target already holds a file named 'n.txt'. Do you want to replace it?"}},
      {"folder onto a file: only skipped",
       "Cpm",
       "T:\\src\\f",
       "T:\\dst",
       "0",
       {{"dst/f", "a file"}},
       {kOk},
       "0",
       {},
       {},
       {},
       {"The target already holds a file named 'f', which cannot be replaced by a folder."}},
      {"folder onto a file: cancel stops",
       "Cpm",
       "T:\\src\\f",
       "T:\\dst",
       "0",
       {{"dst/f", "a file"}},
       {kCancel},
       "1",
       {},
       {},
       {},
       {"The target already holds a file"}},
      {"delete with 66 goes to the Trash",
       "Kil",
       "T:\\src\\a.txt",
       "",
       "66",
       {},
       {},
       "0",
       {{"src/a.txt", "-"}},
       {{"a.txt", "a"}},
       {"T:\\src\\a.txt"},
       {}},
      {"delete with 0 after yes",
       "Kil",
       "T:\\src\\f",
       "",
       "0",
       {},
       {kYes},
       "0",
       {{"src/f/x.txt", "-"}},
       {},
       {"T:\\src\\f"},
       {"Are you sure you want to permanently delete 'f'?"}},
      {"delete with 0, no keeps it",
       "Kil",
       "T:\\src\\a.txt",
       "",
       "0",
       {},
       {kNo},
       "1",
       {},
       {},
       {},
       {"Are you sure you want to permanently delete 'a.txt'?"}},
      {"delete with 16 asks nothing",
       "Kil",
       "T:\\src\\a.txt",
       "",
       "16",
       {},
       {},
       "0",
       {{"src/a.txt", "-"}},
       {},
       {"T:\\src\\a.txt"},
       {}},
      {"delete of a list, one question",
       "Kil",
       std::string("T:\\src\\a.txt") + '\0' + "T:\\src\\b.txt" + '\0',
       "",
       "0",
       {},
       {kYes},
       "0",
       {{"src/a.txt", "-"}, {"src/b.txt", "-"}},
       {},
       {"T:\\src\\a.txt", "T:\\src\\b.txt"},
       {"Are you sure you want to permanently delete these 2 items?"}},
      {"missing source folder",
       "Cpy",
       "T:\\gone\\a.txt",
       "T:\\dst",
       "0",
       {},
       {},
       "",
       {},
       {},
       {},
       {"The target folder is not valid"}},
      {"missing source in its folder, skipped",
       "Cpm",
       "T:\\src\\none.txt",
       "T:\\dst",
       "0",
       {},
       {kYes},
       "2",
       {},
       {},
       {"T:\\src\\none.txt"},
       {"Could not move 'T:\\src\\none.txt'"}},
      {"several sources to a missing folder",
       "Cpy",
       list,
       "T:\\dst\\new",
       "0",
       {},
       {kYes},
       "2",
       {},
       {},
       {},
       {"Could not copy 'T:\\dst\\new'"}},
      {"new path in a missing folder",
       "Cpy",
       "T:\\src\\a.txt",
       "T:\\nope\\a.txt",
       "0",
       {},
       {kYes},
       "2",
       {},
       {},
       {},
       {"Could not copy 'T:\\nope\\a.txt'"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    // Every case starts from kStart in an empty dst. a.txt at the drive root is removed because
    // the root-copy case leaves one there, and xdg is cleared so that Trashed shows only this
    // case's deletions.
    fs::remove_all(Host("src"));
    fs::remove_all(Host("dst"));
    fs::remove_all(Host("xdg"));
    fs::remove(Host("a.txt"));
    WriteAll(kStart);
    WriteAll(c.before);
    fs::create_directories(Host("dst"));
    prompter_.shown.clear();
    // The prompter consumes these answers in order, one per question asked.
    prompter_.answers = c.answers;
    list_.removed.clear();

    EXPECT_EQ(Run(c.word, c.a1, c.a2, c.flags), c.result);

    // The expected tree is kStart with the case's extra files, then its changes, where "-" marks a
    // file that must be gone.
    Files expected = StartWith(c.before);
    for (const auto& [name, text] : c.after) {
      if (text == "-") {
        expected.erase(name);
      } else {
        expected[name] = text;
      }
    }
    EXPECT_EQ(Tree(), expected);
    EXPECT_EQ(Trashed(), c.trashed);
    EXPECT_EQ(list_.removed, c.removed);
    // Each shown message must start with the expected question text, and the number of messages
    // must match exactly.
    ASSERT_EQ(prompter_.shown.size(), c.questions.size());
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
      EXPECT_TRUE(prompter_.shown[i].text.starts_with(c.questions[i])) << prompter_.shown[i].text;
    }
    // Any answer left over means a question the case relied on was never asked.
    EXPECT_TRUE(prompter_.answers.empty()) << "an expected question was not asked";
  }
}

TEST_F(FileOperationWordsTest, MissingSourceFolderIsAnInformation) {
  // A missing source folder stops even a delete given 66, with an empty result and an information
  // box that has only an OK button.
  EXPECT_EQ(Run("Kil", "T:\\gone\\a.txt", "", "66"), "");
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "The target folder is not valid");
  EXPECT_EQ(prompter_.shown[0].icon, MsgIcon::kInformation);
  EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kOk);
}

// With a window's runner the words only hand the request over and report its answer.
class RecordingOperations final : public FileOperationSink {
 public:
  // Every request is returned this value, which the words hand back as their result text.
  int answer = 0;
  std::vector<FileOperationRequest> requests;
  int Run(const FileOperationRequest& request) override {
    requests.push_back(request);
    return answer;
  }
};

TEST_F(FileOperationWordsTest, RequestsGoToTheContextsRunner) {
  WriteAll(kStart);
  struct Case {
    const char* word;
    std::string a1;
    const char* a2;
    const char* flags;
    int answer;
    Kind kind;
    std::vector<std::string> sources;
    const char* target;
    int expectedFlags;
    std::vector<std::string> removed;
  };
  // Tags after '>' are cut from sources and target. A trailing backslash is dropped, and Kil
  // ignores its second argument. For copies and moves, the expected flags are the given ones with
  // 64 added: 2 gives 66, 16 gives 80, and none or 0 gives 64. Delete flags pass through
  // unchanged.
  const std::vector<Case> kCases = {
      {"Cpy",
       "T:\\src\\a.txt>tag",
       "T:\\dst>tag",
       "2",
       0,
       Kind::kCopy,
       {"T:\\src\\a.txt"},
       "T:\\dst",
       66,
       {}},
      {"Cpm",
       std::string("T:\\src\\a.txt") + '\0' + "T:\\src\\gone.txt" + '\0' + '\0',
       "T:\\dst",
       "",
       0,
       Kind::kMove,
       {"T:\\src\\a.txt", "T:\\src\\gone.txt"},
       "T:\\dst",
       64,
       {"T:\\src\\gone.txt"}},  // what is still there stays listed
      {"Cpm",
       "T:\\src\\gone.txt",
       "T:\\dst",
       "16",
       2,
       Kind::kMove,
       {"T:\\src\\gone.txt"},
       "T:\\dst",
       80,
       {"T:\\src\\gone.txt"}},
      {"Cpy",
       "T:\\src\\gone.txt",
       "T:\\dst",
       "0",
       2,
       Kind::kCopy,
       {"T:\\src\\gone.txt"},
       "T:\\dst",
       64,
       {}},  // a copy never takes anything off the list
      {"Kil", "T:\\src\\b.txt\\", "ignored", "0", 1, Kind::kDelete, {"T:\\src\\b.txt"}, "", 0, {}},
      {"Kil", "T:\\src\\b.txt", "", "66", 0, Kind::kDelete, {"T:\\src\\b.txt"}, "", 66, {}},
  };
  RecordingOperations runner;
  context_.fileOperations = &runner;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.flags);
    runner.requests.clear();
    runner.answer = c.answer;
    list_.removed.clear();
    // The result is the runner's answer written as decimal text.
    EXPECT_EQ(Run(c.word, c.a1, c.a2, c.flags), std::to_string(c.answer));
    ASSERT_EQ(runner.requests.size(), 1u);
    const FileOperationRequest& request = runner.requests[0];
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.sources, c.sources);
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.flags, c.expectedFlags);
    // After a move, only sources that no longer exist leave the list. Here a.txt stays listed
    // because the recording runner moved nothing, and gone.txt leaves it whatever the runner
    // answers.
    EXPECT_EQ(list_.removed, c.removed);
  }
  // The recording runner does nothing, so the tree must still equal kStart, and no message may
  // have been shown.
  EXPECT_EQ(Tree(), kStart) << "the words touched files themselves";
  EXPECT_TRUE(prompter_.shown.empty());
}

// Image sets: three files of one base name, handled unasked; a missing one is passed over.
TEST_F(FileOperationWordsTest, ImageSets) {
  // A set is an image, its -Info file and its -Preview file, all sharing one base name.
  const Files kSet = {
      {"img/HD C.nvi", "image"}, {"img/HD C-Info.nvi", "info"}, {"img/HD C-Preview.nvi", "pic"}};
  struct Case {
    const char* description;
    const char* word;
    const char* a2;
    const char* a3;
    Files before;
    Files expected;
  };
  // In the Cpya case, the source has no -Info part, so the target's old -Info file stays as it
  // was. Mrg True moves the image and information and creates the missing new/deep folders, while
  // Mrg False moves only the preview.
  const std::vector<Case> kCases = {
      {"Cpma moves all three",
       "Cpma",
       "T:\\dst\\HD C",
       "",
       kSet,
       {{"dst/HD C.nvi", "image"}, {"dst/HD C-Info.nvi", "info"}, {"dst/HD C-Preview.nvi", "pic"}}},
      {"Cpma moves only what exists",
       "Cpma",
       "T:\\dst\\HD C",
       "",
       {{"img/HD C.nvi", "image"}, {"img/HD C-Preview.nvi", "pic"}},
       {{"dst/HD C.nvi", "image"}, {"dst/HD C-Preview.nvi", "pic"}}},
      {"Cpya copies over an old set unasked",
       "Cpya",
       "T:\\dst\\HD C",
       "",
       {{"img/HD C.nvi", "image"}, {"dst/HD C.nvi", "old"}, {"dst/HD C-Info.nvi", "old info"}},
       {{"img/HD C.nvi", "image"}, {"dst/HD C.nvi", "image"}, {"dst/HD C-Info.nvi", "old info"}}},
      {"Kila deletes for good, unasked", "Kila", "", "", kSet, {}},
      {"Mrg True moves image and information into new folders",
       "Mrg",
       "T:\\new\\deep\\HD C",
       "True",
       kSet,
       {{"new/deep/HD C.nvi", "image"},
        {"new/deep/HD C-Info.nvi", "info"},
        {"img/HD C-Preview.nvi", "pic"}}},
      {"Mrg False moves only the preview",
       "Mrg",
       "T:\\new\\HD C",
       "False",
       kSet,
       {{"img/HD C.nvi", "image"}, {"img/HD C-Info.nvi", "info"}, {"new/HD C-Preview.nvi", "pic"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    // xdg is cleared as well, so Trashed reflects only this case, where every delete is permanent.
    for (const char* folder : {"img", "dst", "new", "xdg"}) fs::remove_all(Host(folder));
    fs::create_directories(Host("img"));
    fs::create_directories(Host("dst"));
    WriteAll(c.before);
    prompter_.shown.clear();
    // Every case passes the base path without extension and expects an empty result.
    EXPECT_EQ(Run(c.word, "T:\\img\\HD C", c.a2, c.a3), "");
    EXPECT_EQ(Tree(), c.expected);
    EXPECT_TRUE(Trashed().empty());
    EXPECT_TRUE(prompter_.shown.empty()) << prompter_.shown.front().text;
  }
}

// The parts of a set go to the runner one by one, unasked, the missing ones not at all.
TEST_F(FileOperationWordsTest, ImageSetRequestsGoToTheContextsRunner) {
  WriteAll({{"img/HD C.nvi", "image"}, {"img/HD C-Preview.nvi", "pic"}});
  RecordingOperations runner;
  context_.fileOperations = &runner;
  EXPECT_EQ(Run("Cpma", "T:\\img\\HD C", "T:\\dst\\HD C"), "");
  EXPECT_EQ(Run("Kila", "T:\\img\\HD C"), "");
  // The expected requests are two moves and then two deletes, with the missing -Info part skipped
  // both times. The deletes name the img files because the recording runner moved nothing.
  ASSERT_EQ(runner.requests.size(), 4u);
  const std::string parts[] = {"HD C.nvi", "HD C-Preview.nvi"};
  for (int i = 0; i < 2; ++i) {
    const FileOperationRequest& move = runner.requests[i];
    EXPECT_EQ(move.kind, Kind::kMove);
    EXPECT_EQ(move.sources, std::vector<std::string>{"T:\\img\\" + parts[i]});
    EXPECT_EQ(move.target, "T:\\dst\\" + parts[i]);
    // Image-set moves carry 84 and their deletes 20, regardless of the caller's flags.
    EXPECT_EQ(move.flags, 84);
    const FileOperationRequest& remove = runner.requests[i + 2];
    EXPECT_EQ(remove.kind, Kind::kDelete);
    EXPECT_EQ(remove.sources, move.sources);
    EXPECT_EQ(remove.flags, 20);
  }
}

// The journal of the last operation takes it back; a permanent delete cannot be.
TEST_F(FileOperationWordsTest, LastOperationCanBeUndone) {
  WriteAll(kStart);
  fs::create_directories(Host("dst"));
  // DirectFileOperations carries out the requests itself and asks through prompter_.
  DirectFileOperations direct(prompter_);
  // Each request lists its kind, its sources, its target and its flags, in that order.
  ASSERT_EQ(direct.Run({Kind::kMove, {"T:\\src\\f", "T:\\src\\a.txt"}, "T:\\dst", 64}), 0);
  ASSERT_EQ(direct.Run({Kind::kCopy, {"T:\\src\\b.txt"}, "T:\\dst\\c.txt", 64}), 0);
  EXPECT_EQ(
      Tree(),
      (Files{{"src/b.txt", "b"}, {"dst/a.txt", "a"}, {"dst/f/x.txt", "x"}, {"dst/c.txt", "b"}}));
  Progress progress;
  // Undo must not hit any error; if it does, the test fails and undo is told to stop.
  class NoErrors final : public ErrorAsker {
   public:
    ErrorChoice Ask(std::string_view path, const std::error_code& ec) override {
      ADD_FAILURE() << path << ": " << ec.message();
      return ErrorChoice::kStop;
    }
  } errors;
  // The journal covers only the latest run, so undo removes dst/c.txt and leaves the earlier move
  // in place.
  UndoOperation(direct.LastJournal(), errors, progress);  // the copy only
  EXPECT_EQ(Tree(), (Files{{"src/b.txt", "b"}, {"dst/a.txt", "a"}, {"dst/f/x.txt", "x"}}));

  // A delete with 64 can be taken back, and undo restores dst/a.txt with its text.
  ASSERT_EQ(direct.Run({Kind::kDelete, {"T:\\dst\\a.txt"}, "", 64}), 0);
  UndoOperation(direct.LastJournal(), errors, progress);
  EXPECT_EQ(ReadFile(Host("dst/a.txt")), "a");

  prompter_.answers = {MsgAnswer::kYes};
  // A delete with 0 asks first and, after yes, removes the file for good. Its journal has no
  // entries and is marked partial, so there is nothing to restore.
  ASSERT_EQ(direct.Run({Kind::kDelete, {"T:\\dst\\a.txt"}, "", 0}), 0);
  EXPECT_TRUE(direct.LastJournal().entries.empty());
  EXPECT_TRUE(direct.LastJournal().partial);
  EXPECT_FALSE(fs::exists(Host("dst/a.txt")));
}

// A failure of a permanent delete is asked about (yes goes on, no stops); 16 skips it unasked.
TEST_F(FileOperationWordsTest, PermanentDeleteErrors) {
  using enum MsgAnswer;
  struct Case {
    int flags;
    std::deque<MsgAnswer> answers;  // the delete question, then the error
    int result;
    bool bDeleted;
    std::size_t questions;
  };
  // With 0, the delete question comes first and then an error question for the missing source: yes
  // goes on and deletes b.txt, no stops and keeps it. With 16, neither question is asked and b.txt
  // is deleted.
  const Case kCases[] = {
      {0, {kYes, kYes}, kOpItemsFailed, true, 2},
      {0, {kYes, kNo}, kOpStopped, false, 2},
      {16, {}, kOpItemsFailed, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answers.size());
    // b.txt is written again before each case, because an earlier case may have deleted it.
    WriteAll(kStart);
    prompter_.shown.clear();
    prompter_.answers = c.answers;
    DirectFileOperations direct(prompter_);
    EXPECT_EQ(direct.Run({Kind::kDelete, {"T:\\src\\none", "T:\\src\\b.txt"}, "", c.flags}),
              c.result);
    EXPECT_EQ(fs::exists(Host("src/b.txt")), !c.bDeleted);
    EXPECT_EQ(prompter_.shown.size(), c.questions);
    if (c.questions == 2) {
      // The second message must name the missing first source.
      EXPECT_TRUE(prompter_.shown[1].text.starts_with("Could not delete 'T:\\src\\none'"))
          << prompter_.shown[1].text;
    }
  }
}

class OpenWordTest : public FileOperationWordsTest {
 protected:
  // Puts back the opener path saved when the fixture was built, so later tests see the original
  // value.
  void TearDown() override { platform::posix::Seams().opener = savedOpener_; }
  // Captured in the member initializer, before the test body replaces the opener.
  std::string savedOpener_ = platform::posix::Seams().opener;
};

TEST_F(OpenWordTest, StartResults) {
  Write("a.txt", "a");
  struct Case {
    const char* description;
    std::string opener;
    const char* path;
    const char* result;
  };
  // /bin/true serves as an opener that starts and succeeds; a path under the temp folder serves as
  // an opener that does not exist.
  const Case kCases[] = {
      {"started", "/bin/true", "T:\\a.txt", "42"},
      {"missing file", "/bin/true", "T:\\b.txt", "2"},
      {"no opener", root_.Path() + "/no-such-opener", "T:\\a.txt", "31"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    platform::posix::Seams().opener = c.opener;
    // Shell takes the verb Open as its first argument and the logical path as its second; the
    // expected results are compared as decimal text.
    EXPECT_EQ(Run("Shell", "Open", c.path, ""), c.result);
  }
}

}  // namespace
}  // namespace kavo::fileops
