#include "search/image_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::search {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

// An image of a small drive. Prefixes count info lines; the info file holds one line per
// folder and entry, named so that each match can be traced to its position.
constexpr const char* kImage =
    "|Docs|Music\r\n"
    "2   :_Root_:>|boot.ini>|\r\n"      // s=0: root, boot.ini
    "3   Docs>|a.txt>|B.Doc>|\r\n"      // s=2: Docs, a.txt, B.Doc
    "2   1\\Old>|old.txt>|\r\n"         // s=5: Old, old.txt
    "2   1\\a.zip>|z.txt>|\r\n"         // s=7: a.zip, z.txt
    "2   1\\a.zip/sub>|deep.txt>|\r\n"  // s=9: sub/, deep.txt
    "2   Music>|Song.MP3>|\r\n"         // s=11: Music, Song.MP3
    "3   Big>|f1.txt>|f2.txt>|\r\n"     // s=13: Big, f1.txt, f2.txt
    "2   Big>+|f3.txt>|\r\n"            // s=16: Big (copy), f3.txt
    "0   ::>|free>1|serial>2|\r\n"
    "\r\n";
const char* const kInfoNames[] = {"root",     "boot.ini", "Docs",   "a.txt",  "B.Doc",    "Old",
                                  "old.txt",  "a.zip",    "z.txt",  "sub/",   "deep.txt", "Music",
                                  "Song.MP3", "Big",      "f1.txt", "f2.txt", "Big+",     "f3.txt"};

std::string InfoText(const std::string& name) {
  std::string line = name;
  line.resize(45, ' ');
  return line;
}

class ImageLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.WriteHostFile("Archives/HD/C.nvi", kImage);
    std::string info = "\r\n";
    for (const char* name : kInfoNames) info += InfoText(name) + "\r\n";
    home_.WriteHostFile("Archives/HD/C-Info.nvi", info);
    ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\C"));
    store_.SetLocked(true);  // the image search reads a locked store
  }

  // "folder|file|info name" per match, in order.
  std::vector<std::string> Rows(const FindResult& result) {
    std::vector<std::string> rows;
    for (const ImageMatch& m : result.matches) {
      const std::string info(m.info.substr(0, m.info.find(' ')));
      rows.push_back(std::string(m.path) + "|" + std::string(m.file) + "|" + info);
    }
    return rows;
  }

  TempHome home_;
  ScriptedPrompter prompter_;
  EzIO store_{prompter_, "tester"};
};

TEST_F(ImageLookupTest, ContainerSearchesFoldersBelowFirstThenItsOwnLine) {
  const FindResult result = Find(store_, "Docs", "*.TXT", {});
  EXPECT_TRUE(result.found);
  EXPECT_EQ(Rows(result), (std::vector<std::string>{
                              "Docs\\Old\\|old.txt|old.txt", "Docs\\a.zip\\|z.txt|z.txt",
                              "Docs\\a.zip/sub\\|deep.txt|deep.txt", "Docs\\|a.txt|a.txt"}));
}

// An image made before images kept letter case (no mark in its header) still finds its
// folders whatever the case they are named in.
TEST_F(ImageLookupTest, ImagesWithoutTheCaseMarkIgnoreCaseOfFolders) {
  EXPECT_FALSE(store_.CaseSensitive());
  EXPECT_EQ(Rows(Find(store_, "DOCS\\old", "*.txt", {})),
            (std::vector<std::string>{"Docs\\Old\\|old.txt|old.txt"}));
  EXPECT_EQ(Rows(Find(store_, "docs", "*.doc", {})),
            (std::vector<std::string>{"Docs\\|B.Doc|B.Doc"}));
}

TEST_F(ImageLookupTest, PatternsWithoutALeadingStarFindWholeNames) {
  const FindResult result = Find(store_, "", "old.txt;b.*", {});
  EXPECT_EQ(Rows(result),
            (std::vector<std::string>{"Docs\\|B.Doc|B.Doc", "Docs\\Old\\|old.txt|old.txt"}));
}

TEST_F(ImageLookupTest, ShortPathKeepsCodesAndCaseOfNames) {
  const FindResult result = Find(store_, "", "*.mp3;*.doc", FindOptions{.shortPath = true});
  EXPECT_EQ(Rows(result),
            (std::vector<std::string>{"Docs>|B.Doc|B.Doc", "Music>|Song.MP3|Song.MP3"}));
}

TEST_F(ImageLookupTest, EveryPatternOfTheListMatchesOnItsOwn) {
  // old.txt matches both patterns and comes twice; the folder Old matches by its own name.
  const FindResult result = Find(store_, "Docs\\Old", "*.txt;*old*", {});
  EXPECT_EQ(Rows(result),
            (std::vector<std::string>{"Docs\\Old\\|old.txt|old.txt", "Docs\\Old\\||Old",
                                      "Docs\\Old\\|old.txt|old.txt"}));
}

// A folder, an archive and a directory inside it are found by their own names, as the walk of
// the disk finds them, also by patterns that do not start with "*"; a bracket list is one
// character, not a run of characters every match must hold.
TEST_F(ImageLookupTest, FoldersMatchByTheirOwnNamesAndListsAreOneCharacter) {
  EXPECT_EQ(Rows(Find(store_, "", "old;a.zip;s[u]b;[zq].txt", {})),
            (std::vector<std::string>{"Docs\\Old\\||Old", "Docs\\a.zip\\||a.zip",
                                      "Docs\\a.zip\\|z.txt|z.txt", "Docs\\a.zip/sub\\||sub/"}));
  EXPECT_EQ(Rows(Find(store_, "", "*[zq].txt", {})),
            (std::vector<std::string>{"Docs\\a.zip\\|z.txt|z.txt"}));
}

TEST_F(ImageLookupTest, ContinuationLinesKeepPositionsAndTheFolderOnce) {
  const FindResult result = Find(store_, "Big", "*", {});
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"Big\\||Big", "Big\\|f1.txt|f1.txt",
                                                    "Big\\|f2.txt|f2.txt", "Big\\|f3.txt|f3.txt"}));
}

TEST_F(ImageLookupTest, ValuesAreMatchedOnlyWhenAskedFor) {
  EXPECT_FALSE(Find(store_, "", "*>1", {}).found);
  // The drive facts line is never searched, whatever the options.
  EXPECT_FALSE(Find(store_, "", "free*", FindOptions{.includeValue = true}).found);
  store_.SetLocked(false);
  store_.Record("Notes\\memo", "holiday plans", true);
  EXPECT_FALSE(Find(store_, "", "*holiday*", {}).found);
  const FindResult withValue = Find(store_, "", "*holiday*", FindOptions{.includeValue = true});
  ASSERT_EQ(withValue.matches.size(), 1u);
  EXPECT_EQ(withValue.matches[0].file, "memo>holiday plans");
}

TEST_F(ImageLookupTest, FoldersOnlyListsFoldersNotArchives) {
  const FindResult result = Find(store_, "", "*", FindOptions{.foldersOnly = true});
  EXPECT_EQ(Rows(result), (std::vector<std::string>{"||root", "Docs\\||Docs", "Docs\\Old\\||Old",
                                                    "Music\\||Music", "Big\\||Big"}));
}

// Names are passed over when they cannot hold the pattern's longest literal; the look-up of
// that literal must still find it anywhere, in any letter case, also after false starts.
TEST_F(ImageLookupTest, LiteralLookupFindsEveryPlaceAndCase) {
  home_.WriteHostFile("Archives/HD/L.nvi",
                      "|\r\n"
                      "9   L>|aab3>|ab33>|xAB3y>|ab>|3ab>|a3b3ab3>|b3b3>|AB3>|\r\n\r\n");
  store_.SetLocked(false);
  ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\L"));
  std::vector<std::string> files;
  for (const ImageMatch& m : Find(store_, "", "*ab3*", {}).matches) files.emplace_back(m.file);
  EXPECT_EQ(files, (std::vector<std::string>{"aab3", "ab33", "xAB3y", "a3b3ab3", "AB3"}));
}

// Pattern lists of 16 characters or more once lived in memory that was freed before the scan
// read them: a long list must find what its shorter forms find.
TEST_F(ImageLookupTest, LongPatternListsFindWhatShortOnesFind) {
  home_.WriteHostFile("Archives/HD/P.nvi",
                      "|\r\n"
                      "3   P>|debconf-communicate.1.gz>|other.txt>|\r\n\r\n");
  store_.SetLocked(false);
  ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\P"));
  const char* const lists[] = {
      "*debconf-commu*",
      "*debconf-commun*",
      "*debconf-communicate*",
      "*no-such-name-anywhere-at-all*;*DEBCONF-COMMUNICATE.1.GZ*",
      "*no-such-name-anywhere-at-all*;*also-not-there-either*;*communicate.1*",
  };
  for (const char* list : lists) {
    const FindResult result = Find(store_, "", list, {});
    ASSERT_EQ(result.matches.size(), 1u) << list;
    EXPECT_EQ(result.matches[0].file, "debconf-communicate.1.gz") << list;
  }
}

TEST_F(ImageLookupTest, StopReturnsNothing) {
  std::stop_source stop;
  stop.request_stop();
  const Progress progress(stop.get_token());
  std::string many = "|\r\n";
  for (int i = 0; i < 20000; ++i) many += "2   f" + std::to_string(i) + ">|x.txt>|\r\n";
  home_.WriteHostFile("Archives/HD/D.nvi", many);
  store_.SetLocked(false);
  ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\D"));
  const FindResult result = Find(store_, "", "*.txt", {}, &progress);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.found);
  EXPECT_TRUE(result.matches.empty());
}

// Lines of an older code page are converted one at a time into the same buffer; the matches
// must keep their own texts, also once the result has been moved elsewhere.
TEST_F(ImageLookupTest, OlderCodePageLinesGiveTheSameMatchesAsUtf8Lines) {
  std::string latin = "|\r\n";
  std::string utf8 = "|\r\n";
  std::string info = "\r\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    latin += "3   Caf\xE9" + n + ">|r\xE9sum\xE9" + n + ".txt>|na\xEFve" + n + ".txt>|\r\n";
    utf8 += "3   Caf\xC3\xA9" + n + ">|r\xC3\xA9sum\xC3\xA9" + n + ".txt>|na\xC3\xAFve" + n +
            ".txt>|\r\n";
    for (int k = 0; k < 3; ++k) info += InfoText("line " + std::to_string(i * 3 + k)) + "\r\n";
  }
  home_.WriteHostFile("Archives/HD/L.nvi", latin);
  home_.WriteHostFile("Archives/HD/L-Info.nvi", info);
  home_.WriteHostFile("Archives/HD/U.nvi", utf8);
  home_.WriteHostFile("Archives/HD/U-Info.nvi", info);
  store_.SetLocked(false);
  for (const bool shortPath : {false, true}) {
    SCOPED_TRACE(shortPath ? "short paths" : "decoded paths");
    FindOptions options;
    options.shortPath = shortPath;
    options.useIndex = false;
    ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\L"));
    FindResult fromLatin = Find(store_, "", "*.txt;caf*", options);
    ASSERT_FALSE(store_.SetStreamAs("Archives\\HD\\U"));
    const FindResult fromUtf8 = Find(store_, "", "*.txt;caf*", options);
    const FindResult moved = std::move(fromLatin);
    ASSERT_EQ(fromUtf8.matches.size(), 120u);
    EXPECT_EQ(Rows(moved), Rows(fromUtf8));
    // Per line: the entries of the first pattern, then the folder by the second.
    EXPECT_EQ(moved.matches[117].file, "r\xC3\xA9sum\xC3\xA9" "39.txt");
    EXPECT_EQ(moved.matches[118].info, InfoText("line 119"));
    EXPECT_EQ(moved.matches[119].file, "");
    EXPECT_EQ(moved.matches[119].info, InfoText("line 117"));
  }
}

TEST_F(ImageLookupTest, MissingFilesFindNothingOrLeaveInfoBlank) {
  std::filesystem::remove(home_.HostPath() + "/Archives/HD/C-Info.nvi");
  const FindResult noInfo = Find(store_, "Music", "*.mp3", {});
  ASSERT_EQ(noInfo.matches.size(), 1u);
  EXPECT_EQ(noInfo.matches[0].info, "");
  EXPECT_EQ(noInfo.matches[0].position, 12u);
  store_.SetLocked(false);
  EXPECT_TRUE(store_.SetStreamAs("Archives\\HD\\Gone"));
  EXPECT_FALSE(Find(store_, "", "*", {}).found);
}

}  // namespace
}  // namespace kavo::search
