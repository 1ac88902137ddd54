/*
 * Tests the pick store. It covers adding files and folders to the My Picks list, refusing repeats,
 * case variants and unusable paths, and deleting entries. It also checks the Latest list of opened
 * files, which is capped and ordered newest first and can be cleared, and the mapping between
 * paths and record names. The fixture opens a settings set with kStreamCreate in a fresh TempHome.
 * Reopened reads a list through a second EzIO opened with 0, so each check sees only what was
 * written.
 */
#include "accessories/pick_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::accessories {
namespace {

constexpr char kUser[] = "tester";

// Keeps the list's order, which is newest first.
std::vector<std::string> Paths(const std::vector<Pick>& picks) {
  std::vector<std::string> paths;
  for (const Pick& pick : picks) paths.push_back(pick.path);
  return paths;
}

// The settings set of a fresh program folder; Reopened() reads it through a new store
// object, as the window or `kavo` would.
class PickStoreTest : public testing::Test {
 protected:
  PickStoreTest() : zio_(prompter_, kUser) { zio_.SetStreamAs("", kStreamCreate); }

  // My Picks by default; tests pass kLatestList to read the other list.
  std::vector<Pick> Reopened(std::string_view list = kPicksList) {
    EzIO other(prompter_, kUser);
    other.SetStreamAs("", 0);
    return ListPicks(other, list);
  }

  testing_support::TempHome home_;
  testing_support::ScriptedPrompter prompter_;
  EzIO zio_;
};

TEST_F(PickStoreTest, AddsFilesAndFoldersAsListEntries) {
  ASSERT_EQ(AddPick(zio_, kPicksList, "D:\\docs\\a.txt", PickKind::kFile).outcome,
            PickOutcome::kDone);
  ASSERT_EQ(AddPick(zio_, kPicksList, "D:\\music", PickKind::kFolder).outcome, PickOutcome::kDone);
  ASSERT_EQ(AddPick(zio_, kPicksList, "\\\\server\\share", PickKind::kFolder).outcome,
            PickOutcome::kDone);

  const std::vector<Pick> picks = Reopened();
  ASSERT_EQ(picks.size(), 3u);
  // Read back newest first, the reverse of the order the paths were added.
  EXPECT_EQ(Paths(picks),
            (std::vector<std::string>{"\\\\server\\share", "D:\\music", "D:\\docs\\a.txt"}));
  EXPECT_EQ(picks[1].kind, PickKind::kFolder);
  EXPECT_EQ(picks[2].kind, PickKind::kFile);
  // The records the window lists: path with "?" for "\", "False" for a folder.
  EXPECT_EQ(zio_.GetValue("accessories\\My Picks\\D:?docs?a.txt"), "0;1;300;1;172800;;");
  EXPECT_EQ(zio_.GetValue("accessories\\My Picks\\D:?music"), "False");
  // Adding three valid paths must not show a single message through the prompter.
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(PickStoreTest, SamePathTwiceKeepsOneEntry) {
  ASSERT_EQ(AddPick(zio_, kPicksList, "D:\\a.txt", PickKind::kFile).outcome, PickOutcome::kDone);
  // A repeat add reports kAlreadyThere rather than failing.
  EXPECT_EQ(AddPick(zio_, kPicksList, "D:\\a.txt", PickKind::kFile).outcome,
            PickOutcome::kAlreadyThere);
  // The same name now a folder: still one entry, with the new kind.
  EXPECT_EQ(AddPick(zio_, kPicksList, "D:\\a.txt", PickKind::kFolder).outcome,
            PickOutcome::kAlreadyThere);
  const std::vector<Pick> picks = Reopened();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].kind, PickKind::kFolder);
}

TEST_F(PickStoreTest, PathsDifferingOnlyInCaseAreNotMerged) {
  ASSERT_EQ(AddPick(zio_, kPicksList, "D:\\Notes.txt", PickKind::kFile).outcome,
            PickOutcome::kDone);
  const PickResult clash = AddPick(zio_, kPicksList, "D:\\notes.txt", PickKind::kFile);
  // A path differing only in case is refused and reported with the spelling already stored. The
  // list stays as it was.
  EXPECT_EQ(clash.outcome, PickOutcome::kCaseClash);
  EXPECT_EQ(clash.other, "D:\\Notes.txt");
  EXPECT_EQ(Paths(Reopened()), std::vector<std::string>{"D:\\Notes.txt"});
  // Deleting is exact too: the other spelling deletes nothing.
  EXPECT_EQ(DeletePick(zio_, kPicksList, "D:\\notes.txt").outcome, PickOutcome::kNotThere);
  EXPECT_EQ(Reopened().size(), 1u);
}

TEST_F(PickStoreTest, DeleteTakesOnlyThatEntry) {
  for (const char* path : {"D:\\a", "D:\\b", "D:\\c"}) {
    ASSERT_EQ(AddPick(zio_, kPicksList, path, PickKind::kFile).outcome, PickOutcome::kDone);
  }
  EXPECT_EQ(DeletePick(zio_, kPicksList, "D:\\b").outcome, PickOutcome::kDone);
  // The other two entries keep their newest-first order.
  EXPECT_EQ(Paths(Reopened()), (std::vector<std::string>{"D:\\c", "D:\\a"}));
  // Deleting an entry that is already gone reports kNotThere.
  EXPECT_EQ(DeletePick(zio_, kPicksList, "D:\\b").outcome, PickOutcome::kNotThere);
  EXPECT_EQ(DeletePick(zio_, kPicksList, "D:\\c").outcome, PickOutcome::kDone);
  EXPECT_EQ(DeletePick(zio_, kPicksList, "D:\\a").outcome, PickOutcome::kDone);
  EXPECT_TRUE(Reopened().empty());
}

TEST_F(PickStoreTest, UnusablePathsAreRefused) {
  // The refused paths are the empty path, paths inside the store's own accessories records in any
  // letter case, and paths holding "?", "|", ">" or a line break. Record names use "?" in place of
  // "\", so a "?" in a path could not come back as itself.
  const char* const bad[] = {"",
                             "accessories\\My Picks",
                             "ACCESSORIES\\x",
                             "D:\\a?b",
                             "D:\\a|b",
                             "D:\\a>b",
                             "D:\\a\r\nb",
                             "D:\\a\nb"};
  for (const char* path : bad) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AddPick(zio_, kPicksList, path, PickKind::kFile).outcome, PickOutcome::kBadPath);
    // RecordLatest refuses the same paths, so neither list gains an entry.
    EXPECT_EQ(RecordLatest(zio_, path).outcome, PickOutcome::kBadPath);
  }
  EXPECT_TRUE(Reopened().empty());
  EXPECT_TRUE(Reopened(kLatestList).empty());
}

TEST_F(PickStoreTest, LatestKeepsTheNewestOpenedFilesOnce) {
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(RecordLatest(zio_, "D:\\f" + std::to_string(i)).outcome, PickOutcome::kDone);
  }
  std::vector<std::string> expected;
  // Expected are the kLatestCap newest paths, from f30 downwards.
  for (int i = 30; i > 30 - static_cast<int>(kLatestCap); --i) {
    expected.push_back("D:\\f" + std::to_string(i));
  }
  EXPECT_EQ(Paths(Reopened(kLatestList)), expected);

  // Opening one again moves it to the top; a new spelling replaces the old one.
  ASSERT_EQ(RecordLatest(zio_, "D:\\f10").outcome, PickOutcome::kDone);
  // Unlike AddPick, Latest matches paths regardless of case. The new spelling takes the place of
  // f20 instead of clashing with it.
  ASSERT_EQ(RecordLatest(zio_, "D:\\F20").outcome, PickOutcome::kDone);
  const std::vector<std::string> latest = Paths(Reopened(kLatestList));
  // Moving entries to the top never grows the list past its cap.
  ASSERT_EQ(latest.size(), kLatestCap);
  EXPECT_EQ(latest[0], "D:\\F20");
  EXPECT_EQ(latest[1], "D:\\f10");
  EXPECT_EQ(std::count(latest.begin(), latest.end(), "D:\\f10"), 1);
  EXPECT_EQ(std::count(latest.begin(), latest.end(), "D:\\f20"), 0);
  // Latest is a list of its own: My Picks shows none of it.
  EXPECT_TRUE(Reopened().empty());
}

TEST_F(PickStoreTest, ClearAllRemovesLatestOnly) {
  ASSERT_EQ(AddPick(zio_, kPicksList, "D:\\kept", PickKind::kFolder).outcome, PickOutcome::kDone);
  ASSERT_EQ(RecordLatest(zio_, "D:\\opened.txt").outcome, PickOutcome::kDone);
  EXPECT_EQ(ClearLatest(zio_).outcome, PickOutcome::kDone);
  EXPECT_TRUE(Reopened(kLatestList).empty());
  EXPECT_EQ(Paths(Reopened()), std::vector<std::string>{"D:\\kept"});
  FolderListing listing;
  zio_.ListAll(kLatestList, listing);
  // Clearing removes the Latest folder itself, so its listing is empty or holds only an empty
  // first entry.
  EXPECT_TRUE(listing.List.empty() || listing.List[0].empty()) << "the Latest folder is gone";
  // With nothing left to clear, a second clear reports kNotThere.
  EXPECT_EQ(ClearLatest(zio_).outcome, PickOutcome::kNotThere);
  // The streamed text is evaluated only when the check fails, which is when shown holds at least
  // one entry, so shown[0] is then in range.
  EXPECT_TRUE(prompter_.shown.empty()) << prompter_.shown[0].text;
}

TEST(PickNameTest, RecordNamesRoundTrip) {
  const char* const paths[] = {"D:\\a\\b.txt", "\\\\host\\share\\x", "C:\\", "D:\\Grüße\\日本"};
  for (const char* path : paths) {
    const std::string name = PickRecordName(path);
    // A record name holds no "\", so a path never opens a record sub-folder.
    EXPECT_EQ(name.find('\\'), std::string::npos) << name;
    // Each path comes back unchanged, including a network share, a drive root and non-ASCII names.
    EXPECT_EQ(PickPath(name), path);
  }
}

}  // namespace
}  // namespace kavo::accessories
