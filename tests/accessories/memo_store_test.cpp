/*
 * Tests the memo store: adding, naming, editing, showing, hiding and deleting memos in one user's
 * memo set. Results are read back through a second EzIO opened on the same set. The fixture gives
 * each test a fresh program folder and creates the set with SelectMemoSet(..., true), while
 * Reopened opens the existing set with false. Each operation returns a MemoResult carrying an
 * outcome and the memo it touched.
 */
#include "accessories/memo_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::accessories {
namespace {

constexpr char kUser[] = "tester";
// A fixed time that each memo stores as its dateTime. The tests compare it back character for
// character.
constexpr char kWhen[] = "2026-12-13 16:00:00";

// A memo set in a fresh program folder; Reopened() reads it through a new store object, as
// another process (the window, or `kavo`) would.
class MemoStoreTest : public testing::Test {
 protected:
  // Members are constructed in declaration order, so home_ and prompter_ exist before mio_ is
  // built here. Creating the set must succeed in the fresh folder.
  MemoStoreTest() : mio_(prompter_, kUser) { EXPECT_TRUE(SelectMemoSet(mio_, kUser, true)); }

  // ListMemos returns the memos newest first, which the index arithmetic below relies on.
  std::vector<Memo> Reopened() {
    EzIO other(prompter_, kUser);
    EXPECT_TRUE(SelectMemoSet(other, kUser, false));
    return ListMemos(other);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Memo& memo : Reopened()) names.push_back(memo.name);
    return names;
  }

  testing_support::TempHome home_;
  testing_support::ScriptedPrompter prompter_;
  EzIO mio_;
};

TEST_F(MemoStoreTest, TextsComeBackExactlyAsOneMemoEach) {
  const std::vector<std::string> texts = {
      "C:\\Users\\me\\notes",  // a record name with "\" would open a sub-folder
      "a|b",
      "x>y>hide",
      "two\r\nlines\nand\rmore",
      "Grüße 日本 \\ | > [",
      "[NWL>} {#\u00A6\\}"};
  // Each text is added as its own memo, so six adds must give six memos.
  for (const std::string& text : texts) {
    ASSERT_EQ(AddMemo(mio_, text, kWhen).outcome, MemoOutcome::kDone) << text;
  }
  const std::vector<Memo> memos = Reopened();
  ASSERT_EQ(memos.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The last text added is the newest. For example, texts[0] is found at memos[5] and texts[5]
    // at memos[0].
    const Memo& memo = memos[texts.size() - 1 - i];  // newest first
    EXPECT_EQ(memo.text, texts[i]);
    EXPECT_TRUE(memo.shown) << texts[i];
    EXPECT_EQ(memo.dateTime, kWhen) << texts[i];
  }
  // No memo went into a folder of its own: the memo folder has no sub-folders.
  FolderListing listing;
  // ListAll returns how many entries it found under WL. Six, one per memo, shows that no escaped
  // "\" opened an extra entry.
  EXPECT_EQ(mio_.ListAll("WL", listing), static_cast<int>(texts.size()));
}

TEST_F(MemoStoreTest, NamesFollowTheNumberRule) {
  const std::string thirty = "Call the plumber about the leak";  // 31 characters
  // The name keeps the first 25 characters and adds "...". Here that is "Call the plumber about
  // th".
  ASSERT_EQ(AddMemo(mio_, thirty, kWhen).memo.name, "Call the plumber about th...");
  // The longer text has the same first 25 characters, so its name collides and takes the lowest
  // free number.
  EXPECT_EQ(AddMemo(mio_, thirty + " again", kWhen).memo.name, "Call the plumber about th... (1)");
  // Identical text is allowed again. Only the names must differ, so this one gets (2).
  EXPECT_EQ(AddMemo(mio_, thirty, kWhen).memo.name, "Call the plumber about th... (2)");
  // The set ignores case, so "NOTE" would overwrite "note" without a number.
  EXPECT_EQ(AddMemo(mio_, "note", kWhen).memo.name, "note");
  EXPECT_EQ(AddMemo(mio_, "NOTE", kWhen).memo.name, "NOTE (1)");
  // Read back newest first: the last memo added, "NOTE (1)", comes first.
  EXPECT_EQ(Names(), (std::vector<std::string>{
                         "NOTE (1)", "note", "Call the plumber about th... (2)",
                         "Call the plumber about th... (1)", "Call the plumber about th..."}));
}

TEST_F(MemoStoreTest, EmptyTextIsRefused) {
  EXPECT_EQ(AddMemo(mio_, "", kWhen).outcome, MemoOutcome::kEmptyText);
  ASSERT_EQ(AddMemo(mio_, "keep", kWhen).outcome, MemoOutcome::kDone);
  // Editing to an empty text is refused as well, and "keep" stays unchanged.
  EXPECT_EQ(EditMemo(mio_, "keep", "", kWhen).outcome, MemoOutcome::kEmptyText);
  ASSERT_EQ(Reopened().size(), 1u);
  EXPECT_EQ(Reopened()[0].text, "keep");
}

TEST_F(MemoStoreTest, EditKeepsTheNameOfAnUnchangedTextAndShowsIt) {
  ASSERT_EQ(AddMemo(mio_, "same", kWhen).outcome, MemoOutcome::kDone);
  // The memo is hidden first so that the edit's switch back to shown can be seen.
  ASSERT_EQ(SetMemoShown(mio_, "same", false).outcome, MemoOutcome::kDone);
  ASSERT_FALSE(Reopened()[0].shown);

  // The new time replaces kWhen even though the text itself did not change.
  const MemoResult edited = EditMemo(mio_, "same", "same", "2026-12-14 08:00:00");
  ASSERT_EQ(edited.outcome, MemoOutcome::kDone);
  const std::vector<Memo> memos = Reopened();
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0].name, "same");
  EXPECT_TRUE(memos[0].shown);
  EXPECT_EQ(memos[0].dateTime, "2026-12-14 08:00:00");
}

TEST_F(MemoStoreTest, EditOfAChangedTextRenamesIt) {
  const std::string long1 = "A long memo text that goes on and on";
  // Both texts have the same first 25 characters, so both map to the same name.
  const std::string long2 = "A long memo text that goes somewhere else";  // same 25 first
  ASSERT_EQ(AddMemo(mio_, long1, kWhen).outcome, MemoOutcome::kDone);
  ASSERT_EQ(AddMemo(mio_, "other", kWhen).outcome, MemoOutcome::kDone);
  // Its own old name is not in the way of the new one.
  EXPECT_EQ(EditMemo(mio_, "A long memo text that goe...", long2, kWhen).memo.name,
            "A long memo text that goe...");
  // The "\" in the new text becomes the [/] token in its name. The text itself keeps the real "\".
  EXPECT_EQ(EditMemo(mio_, "other", "changed\\text", kWhen).memo.name, "changed[/]text");
  const std::vector<Memo> memos = Reopened();
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_EQ(memos[0].text, "changed\\text");
  EXPECT_EQ(memos[1].text, long2);
  // Editing a name that is not in the set finds nothing and writes nothing.
  EXPECT_EQ(EditMemo(mio_, "gone", "x", kWhen).outcome, MemoOutcome::kNotFound);
}

TEST_F(MemoStoreTest, ShowAndHideKeepTheText) {
  ASSERT_EQ(AddMemo(mio_, "a>b", kWhen).outcome, MemoOutcome::kDone);
  // SetMemoShown is addressed by name. The name of "a>b" carries ">" as the [)] token.
  ASSERT_EQ(SetMemoShown(mio_, "a[)]b", false).outcome, MemoOutcome::kDone);
  Memo memo = Reopened().at(0);
  EXPECT_FALSE(memo.shown);
  EXPECT_EQ(memo.text, "a>b");
  EXPECT_EQ(memo.dateTime, kWhen);
  ASSERT_EQ(SetMemoShown(mio_, "a[)]b", true).outcome, MemoOutcome::kDone);
  EXPECT_TRUE(Reopened().at(0).shown);
  // Lookup by name is exact in letter case, although AddMemo counts names differing only in case
  // as taken.
  EXPECT_EQ(SetMemoShown(mio_, "A[)]B", true).outcome, MemoOutcome::kNotFound);
}

// One deletion case: the 1-based number to delete, the expected outcome, and the texts that must
// remain afterwards.
struct DeleteCase {
  const char* why;
  std::size_t number;
  MemoOutcome outcome;
  std::vector<std::string> left;  // texts, newest first
};

// Number 1 is the newest memo and 3 the oldest of the three. Both 0 and 4 fall outside the list
// and must delete nothing.
const DeleteCase kDeleteCases[] = {
    {"the newest", 1, MemoOutcome::kDone, {"two", "one"}},
    {"the middle", 2, MemoOutcome::kDone, {"three", "one"}},
    {"the oldest", 3, MemoOutcome::kDone, {"three", "two"}},
    {"zero", 0, MemoOutcome::kNotFound, {"three", "two", "one"}},
    {"beyond the last", 4, MemoOutcome::kNotFound, {"three", "two", "one"}},
};

TEST_F(MemoStoreTest, DeleteByNumber) {
  for (const DeleteCase& c : kDeleteCases) {
    SCOPED_TRACE(c.why);
    // Each case builds its own home and store, so an earlier deletion cannot change a later case.
    testing_support::TempHome home;  // a fresh set for each case
    EzIO mio(prompter_, kUser);
    ASSERT_TRUE(SelectMemoSet(mio, kUser, true));
    // Added in this order, "three" is the newest and becomes number 1.
    for (const char* text : {"one", "two", "three"}) AddMemo(mio, text, kWhen);
    EXPECT_EQ(DeleteMemoNumber(mio, c.number).outcome, c.outcome);
    std::vector<std::string> left;
    for (const Memo& memo : ListMemos(mio)) left.push_back(memo.text);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(MemoStoreTest, DeletingTheLastMemoLastsOnDisk) {
  ASSERT_EQ(AddMemo(mio_, "only", kWhen).outcome, MemoOutcome::kDone);
  // The result carries the memo that was removed, text included.
  const MemoResult deleted = DeleteMemo(mio_, "only");
  ASSERT_EQ(deleted.outcome, MemoOutcome::kDone);
  EXPECT_EQ(deleted.memo.text, "only");
  // An empty set read back from disk shows the removal of the last memo was written.
  EXPECT_TRUE(Reopened().empty());
  EXPECT_EQ(DeleteMemo(mio_, "only").outcome, MemoOutcome::kNotFound);
}

TEST(MemoSetTest, NoFileMeansNoMemos) {
  testing_support::TempHome home;
  testing_support::ScriptedPrompter prompter;
  EzIO mio(prompter, kUser);
  // Without create, selecting a set that was never written fails. Listing and deleting then find
  // nothing rather than failing.
  EXPECT_FALSE(SelectMemoSet(mio, kUser, false));
  EXPECT_TRUE(ListMemos(mio).empty());
  EXPECT_EQ(DeleteMemoNumber(mio, 1).outcome, MemoOutcome::kNotFound);
  EXPECT_EQ(MemoSetName(kUser), "tester's memos");
}

}  // namespace
}  // namespace kavo::accessories
