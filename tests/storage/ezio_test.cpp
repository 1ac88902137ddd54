#include "storage/ezio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "storage/text.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

constexpr const char* kSettingsFile = "tester's settings.nvi";

class EzIOTest : public ::testing::Test {
 protected:
  TempHome home_;
  ScriptedPrompter prompter_;
  EzIO store_{prompter_, "tester"};

  std::string File(const std::string& name = kSettingsFile) const {
    return home_.ReadHostFile(name);
  }
  std::vector<std::string> Names(std::string_view folder, bool allFolders = false) {
    FolderListing listing;
    const int count = store_.ListAll(folder, listing, allFolders);
    EXPECT_EQ(count + 1, static_cast<int>(listing.List.size()));
    return {listing.List.begin() + 1, listing.List.end()};
  }
};

TEST_F(EzIOTest, NewSetFileLayoutIsByteExact) {
  EXPECT_FALSE(store_.SetStreamAs("", kStreamCreate));
  EXPECT_EQ(File(), "\r\n\r\n");
  EXPECT_EQ(store_.GetValue("pm", "3000"), "3000");

  store_.Record("C:\\Windows\\System32\\x", "v");
  store_.Record("pm", "1");
  EXPECT_TRUE(store_.SaveRecords());
  EXPECT_EQ(File(),
            "|C:|Windows\r\n"
            "    :_Root_:>|pm>1|\r\n"
            "    1\\2\\System32>|x>v|\r\n"
            "\r\n\r\n");
  EXPECT_EQ(store_.GetValue("pm", "3000"), "1");
  EXPECT_EQ(store_.GetValue("c:\\windows\\SYSTEM32\\x"), "v");
}

TEST_F(EzIOTest, RootOnlySetHasAnEmptyHeaderLine) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("pm", "1", true);
  EXPECT_EQ(File(), "\r\n    :_Root_:>|pm>1|\r\n\r\n\r\n");
}

struct EscapeCase {
  const char* why;
  std::string value;
  std::string stored;
};

TEST_F(EzIOTest, ValuesRoundTripThroughTheirEscapes) {
  const EscapeCase cases[] = {
      {"bar", "a|b", "a{#\u00A6\\}b"},
      {"CR LF pair", "one\r\ntwo", "one[NWL>}two"},
      {"lone CR must not split the line", "a\rb", "a[NWLr}b"},
      {"lone LF must not split the line", "a\nb", "a[NWLn}b"},
      {"LF CR is two lone breaks", "a\n\rb", "a[NWLn}[NWLr}b"},
      {"name separator stays", "x>y", "x>y"},
      {"non-ASCII stays UTF-8", "Gr\u00FC\u00DFe \u00A6", "Gr\u00FC\u00DFe \u00A6"},
      {"empty", "", ""},
  };
  store_.SetStreamAs("", kStreamCreate);
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EzIO::Escape(c.value), c.stored);
    EXPECT_EQ(EzIO::Unescape(c.stored), c.value);
    store_.Record("Values\\v", c.value, true);
    EXPECT_EQ(store_.GetValue("Values\\v", "none"), c.value);
    FolderListing listing;
    ASSERT_EQ(store_.ListAll("Values", listing), 1);
    EXPECT_EQ(listing.Value[1], c.value);
    EXPECT_NE(File().find("|v>" + c.stored + "|\r\n"), std::string::npos);
  }
}

TEST_F(EzIOTest, FolderCodesIgnoreCaseButNamesReadCaseSensitively) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("A\\Foo", "1");
  EXPECT_EQ(store_.GetValue("A\\foo", "default"), "default");  // reads match names exactly
  store_.Record("a\\foo", "2");                                // writes do not
  EXPECT_EQ(store_.GetValue("A\\Foo"), "2");
  EXPECT_EQ(Names("A"), std::vector<std::string>{"Foo"});
  store_.Record("C:\\WINDOWS\\x", "w");
  EXPECT_TRUE(
      text::EqualsIgnoreCase(store_.EncFolder("c:\\windows\\"), store_.EncFolder("C:\\WINDOWS\\")));
  EXPECT_EQ(store_.GetValue("c:\\windows\\x"), "w");
}

// A set marked case-sensitive (an image of a case-sensitive disk) keeps "Pod" and "pod" apart
// everywhere a folder or name is looked up; the mark lives in the header's field 0, so a
// store that selects the file again learns it, while unmarked sets keep ignoring case.
TEST_F(EzIOTest, CaseSensitiveSetKeepsNamesThatDifferOnlyInCase) {
  store_.SetStreamAs("Exact", kStreamCreate);
  store_.SetCaseSensitive(true);
  store_.Record("perl5\\Dpkg\\Pod\\a", "1");
  store_.Record("perl5\\dpkg\\pod\\b", "2");
  store_.Record("perl5\\Dpkg\\pod\\c", "3");
  store_.Record("perl5\\Dpkg\\Pod\\A", "4");  // a second entry, not a new value of "a"
  store_.Record("perl5\\Dpkg\\k", "0");       // the listed folder's own line
  ASSERT_TRUE(store_.SaveRecords());
  EXPECT_TRUE(File("Exact.nvi").starts_with("CS|perl5|Dpkg|dpkg\r\n")) << File("Exact.nvi");

  EzIO reader(prompter_, "tester");  // learns the mode from the file
  ASSERT_FALSE(reader.SetStreamAs("Exact"));
  EXPECT_TRUE(reader.CaseSensitive());
  struct Read {
    const char* key;
    const char* value;
  };
  const Read reads[] = {{"perl5\\Dpkg\\Pod\\a", "1"},    {"perl5\\dpkg\\pod\\b", "2"},
                        {"perl5\\Dpkg\\pod\\c", "3"},    {"perl5\\Dpkg\\Pod\\A", "4"},
                        {"perl5\\DPKG\\Pod\\a", "none"}, {"perl5\\dpkg\\Pod\\a", "none"},
                        {"perl5\\Dpkg\\pod\\b", "none"}};
  for (const Read& read : reads) {
    EXPECT_EQ(reader.GetValue(read.key, "none"), read.value) << read.key;
  }
  FolderListing listing;
  reader.ListAll("perl5\\Dpkg", listing);
  EXPECT_EQ(std::vector<std::string>(listing.List.begin() + 1, listing.List.end()),
            (std::vector<std::string>{"k", "Pod", "pod"}));
  ASSERT_EQ(reader.ListAll("perl5\\Dpkg\\Pod", listing), 2);
  EXPECT_EQ(listing.List[1], "A");
  EXPECT_EQ(listing.List[2], "a");
  EXPECT_EQ(reader.ListAll("perl5\\dpkg\\POD", listing), 0);
  EXPECT_EQ(reader.DecodeFolder(reader.EncFolder("perl5\\dpkg\\pod\\")), "perl5\\dpkg\\pod\\");

  // Moving "pod" leaves "Pod" (and a folder merely spelled like the target) where they are.
  ASSERT_TRUE(store_.Move("perl5\\Dpkg\\pod", "perl5\\Dpkg\\Moved"));
  EXPECT_EQ(store_.GetValue("perl5\\Dpkg\\Moved\\c"), "3");
  EXPECT_EQ(store_.GetValue("perl5\\Dpkg\\Pod\\a"), "1");
  EXPECT_TRUE(store_.Move("perl5\\Dpkg\\Pod", "perl5\\Dpkg\\pod"));  // free once moved
  EXPECT_EQ(store_.GetValue("perl5\\Dpkg\\pod\\a"), "1");

  // A cleared set starts over without the mark; settings sets never have it.
  store_.SetStreamAs("Exact", kStreamClear);
  EXPECT_FALSE(store_.CaseSensitive());
  store_.SetStreamAs("", kStreamCreate);
  EXPECT_FALSE(store_.CaseSensitive());
  store_.Record("A\\k", "1");
  EXPECT_EQ(store_.GetValue("a\\k"), "1");
}

TEST_F(EzIOTest, EntriesByPosition) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("f\\a", "1");
  store_.Record("f\\b", "2");  // new names come first
  int ordinal = 0;
  EXPECT_EQ(store_.GetValue("f\\a", "", 0, "", &ordinal), "1");
  EXPECT_EQ(ordinal, 2);
  struct {
    int k;
    const char* expected;
  } const rows[] = {{1, "b>2"}, {2, "a>1"}, {3, ""}, {4, "spare"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.k);
    EXPECT_EQ(store_.GetValue("f", "spare", row.k), row.expected);
  }
}

TEST_F(EzIOTest, InsertAtPosition) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("f\\a", "1");
  store_.Record("f\\b", "2");                           // b a
  EXPECT_FALSE(store_.Record("f\\c", "3", false, 2));   // b c a
  EXPECT_FALSE(store_.Record("f\\d", "4", false, 3));   // b c d a
  EXPECT_TRUE(store_.Record("f\\e", "5", false, 6));    // beyond the last entry: nothing
  EXPECT_TRUE(store_.Record("f\\e", "5", false, 5));    // the 5th "|" is the line's last
  EXPECT_FALSE(store_.Record("f\\e", "5", false, 4));   // n entries accept 1 to n
  EXPECT_FALSE(store_.Record("f\\c", "33", false, 1));  // a name already there is updated
  EXPECT_EQ(Names("f"), (std::vector<std::string>{"b", "c", "d", "e", "a"}));
  EXPECT_EQ(store_.GetValue("f\\c"), "33");
  store_.Record("g\\", "", false, 0);  // a folder with no name gets a line and no entry
  EXPECT_TRUE(store_.Record("g\\x", "1", false, 1));  // a line without entries takes none
  EXPECT_EQ(Names("g"), std::vector<std::string>{});
}

TEST_F(EzIOTest, CapKeepsTheNewestEntries) {
  store_.SetStreamAs("", kStreamCreate);
  for (int i = 0; i < 30; ++i) {
    store_.Record("Searched\\item" + std::to_string(i), "");
    store_.Record("Searched", "", false, 24, true);
    store_.Record("accessories\\My Picks\\Latest\\file" + std::to_string(i), "1");
    store_.Record("accessories\\My Picks\\Latest\\", "", false, 25, true);
  }
  const std::vector<std::string> searched = Names("Searched");
  ASSERT_EQ(searched.size(), 24u);
  EXPECT_EQ(searched.front(), "item29");
  EXPECT_EQ(searched.back(), "item6");
  const std::vector<std::string> latest = Names("accessories\\My Picks\\Latest");
  ASSERT_EQ(latest.size(), 25u);
  EXPECT_EQ(latest.back(), "file5");
  EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(EzIOTest, FolderValueAndWholeLine) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("memo\\a", "1");
  store_.Record("memo", "note|text", false, -1);
  EXPECT_EQ(store_.GetValue("memo", "", -1), "note|text");
  EXPECT_EQ(store_.GetValue("memo\\a"), "1");

  store_.Record("nowhere", "x", false, -1);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "Folder nowhere> does not exist");
  EXPECT_TRUE(store_.IsDirty(store_.RecName()));

  store_.Record("other\\k", "keeps the body long enough to be written");
  store_.Record("memo", "", true, -2);  // deletes the line
  EXPECT_EQ(store_.GetValue("memo\\a", "gone"), "gone");
}

TEST_F(EzIOTest, ShrunkenBodyIsNotWritten) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("f\\a", "1", true);
  const std::string before = File();
  store_.Record("f", "", true, -2);
  EXPECT_EQ(store_.Body(), "\r\n\r\n");
  EXPECT_EQ(File(), before);
}

TEST_F(EzIOTest, DeleteEntry) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("f\\a", "1");
  store_.Record("f\\b", "2");
  store_.Record("f\\A", "", false, 0, true);  // delete ignores case like every write
  EXPECT_EQ(Names("f"), std::vector<std::string>{"b"});
  store_.Record("f\\b", "new", false, 0, true);  // delete with a value puts the entry back
  EXPECT_EQ(store_.GetValue("f\\b"), "new");
  store_.Record("f\\zz", "", false, 0, true);  // absent: nothing inserted
  EXPECT_EQ(Names("f"), std::vector<std::string>{"b"});
}

TEST_F(EzIOTest, NamesThatWouldBreakTheLayoutAreRefused) {
  store_.SetStreamAs("", kStreamCreate);
  for (const char* key : {"f\\a|b", "f\\a>b", "f\\a\r\nb"}) {
    SCOPED_TRACE(key);
    store_.Record(key, "1");
    EXPECT_EQ(Names("f"), std::vector<std::string>{});
  }
}

TEST_F(EzIOTest, NewFolderLinesLandAfterTheirRelatives) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("A\\B\\x", "");
  store_.Record("Q\\y", "");
  store_.Record("A\\C\\z", "");
  store_.Record("A\\B\\D\\w", "");
  store_.Record("Top\\t", "", false, 0, false, true);  // unsorted: at the top
  store_.SaveRecords();
  EXPECT_EQ(File(),
            "|A|B\r\n"
            "    Top>|t>|\r\n"
            "    Q>|y>|\r\n"
            "    1\\B>|x>|\r\n"
            "    1\\2\\D>|w>|\r\n"
            "    1\\C>|z>|\r\n"
            "\r\n\r\n");
}

struct CodeCase {
  const char* folder;
  int fStart;
  const char* code;
  const char* decoded;
};

TEST_F(EzIOTest, FolderCodes) {
  const CodeCase cases[] = {
      {"C:\\", 0, "C:>", "C:\\"},
      {"C:\\Windows\\System32", 0, "1\\2\\System32>", "C:\\Windows\\System32\\"},
      {"c:\\WINDOWS\\Fonts\\", 0, "1\\2\\Fonts>", "C:\\Windows\\Fonts\\"},  // first case kept
      {"", 0, ":_Root_:>", ""},
      {"\\", 0, ":_Root_:>", ""},
      {"C:\\", 1, ":_Root_:>", ""},
      {"C:\\Windows\\", 1, "Windows>", "Windows\\"},
      {"C:\\Windows\\System32\\", 1, "2\\System32>", "Windows\\System32\\"},
  };
  store_.SetStreamAs("", kStreamCreate);
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string code = store_.EncFolder(c.folder, c.fStart);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(store_.DecodeFolder(code), c.decoded);
  }
  EXPECT_EQ(store_.DecodeFolder("1\\99\\x>"), "C:\\");  // an unknown index stops decoding
}

// A damaged image may hold any number where a dictionary number belongs: decoding stops at
// the first one the dictionary lacks, whether the dictionary is in memory or read late.
TEST_F(EzIOTest, NumbersTheDictionaryLacksStopDecoding) {
  store_.SetStreamAs("Codes", kStreamCreate);
  store_.Record("C:\\Windows\\System32\\x", "1");
  ASSERT_TRUE(store_.SaveRecords());
  EzIO late(prompter_, "tester");  // reads the header only when a name is asked for
  ASSERT_FALSE(late.SetStreamAs("Codes"));
  const char* const codes[] = {"1\\3\\x>", "1\\18446744073709551615\\x>",
                               "1\\18446744073709551614\\x>", "1\\99999999999999999999\\x>",
                               "1\\-1\\x>"};
  for (const char* code : codes) {
    EXPECT_EQ(store_.DecodeFolder(code), "C:\\") << code;
    EXPECT_EQ(late.DecodeFolder(code), "C:\\") << code;
  }
  EXPECT_EQ(late.DecodeFolder("1\\2\\System32>"), "C:\\Windows\\System32\\");
}

TEST_F(EzIOTest, SelectingSets) {
  EXPECT_TRUE(store_.SetStreamAs("missing"));  // not created without bit 1
  EXPECT_FALSE(std::filesystem::exists(home_.HostPath() + "/missing.nvi"));
  EXPECT_FALSE(store_.SetStreamAs("A", kStreamCreate));
  store_.Record("k", "a-unsaved");
  EXPECT_FALSE(store_.SetStreamAs("B", kStreamCreate));
  store_.Record("k", "b");
  EXPECT_FALSE(store_.SetStreamAs("A"));
  EXPECT_TRUE(store_.IsDirty("A"));              // the cached body survived the switch
  EXPECT_EQ(store_.GetValue("k"), "a-unsaved");  // reading saved it first
  EXPECT_FALSE(store_.IsDirty("A"));
  EXPECT_TRUE(store_.SaveRecords());
  EXPECT_EQ(File("B.nvi"), "\r\n    :_Root_:>|k>b|\r\n\r\n\r\n");

  // Clearing empties the file and the set.
  EXPECT_FALSE(store_.SetStreamAs("B", kStreamClear));
  EXPECT_EQ(File("B.nvi"), "\r\n\r\n");
  EXPECT_EQ(store_.GetValue("k", "none"), "none");
}

// A set's header (its folder names) is read from its file only when names are needed. Sets
// selected and left without a look must still each get their own names back, and a write to
// one must not take the other's.
TEST_F(EzIOTest, HeadersReadLateBelongToTheirOwnSets) {
  for (const char* set : {"A", "B"}) {
    EzIO writer(prompter_, "tester");
    writer.SetStreamAs(set, kStreamCreate);
    writer.Record(std::string("C:\\") + set + "-only\\deep\\k", set);
    ASSERT_TRUE(writer.SaveRecords());
  }
  EzIO reader(prompter_, "tester");
  reader.SetStreamAs("A");
  reader.SetStreamAs("B");
  reader.SetStreamAs("A");
  EXPECT_EQ(reader.GetValue("C:\\A-only\\deep\\k"), "A");
  reader.SetStreamAs("B");
  EXPECT_EQ(reader.GetValue("C:\\B-only\\deep\\k"), "B");
  reader.Record("C:\\B-only\\deep\\k2", "b2");
  ASSERT_TRUE(reader.SaveRecords());
  EXPECT_TRUE(File("B.nvi").starts_with("|C:|B-only\r\n")) << File("B.nvi");
  EXPECT_TRUE(File("A.nvi").starts_with("|C:|A-only\r\n")) << File("A.nvi");

  // The header is taken from the file as it is when the names are first needed.
  reader.SetStreamAs("A");
  EzIO other(prompter_, "tester");
  other.SetStreamAs("A");
  other.Record("D:\\new\\k", "d");
  ASSERT_TRUE(other.SaveRecords());
  EXPECT_EQ(reader.GetValue("D:\\new\\k"), "d");
  EXPECT_EQ(reader.GetValue("C:\\A-only\\deep\\k"), "A");
}

TEST_F(EzIOTest, MissingSetKeepsTheCurrentBodyButReadsNothing) {
  store_.SetStreamAs("A", kStreamCreate);
  store_.Record("k", "a", true);
  EXPECT_TRUE(store_.SetStreamAs("gone"));
  EXPECT_EQ(store_.RecName(), "A");
  EXPECT_EQ(store_.GetValue("k", "spare"), "spare");  // DataPath names the missing file
  store_.Record("k2", "x", true);  // writes still go to A, without losing what A held
  EXPECT_EQ(File("A.nvi"), "\r\n    :_Root_:>|k2>x|k>a|\r\n\r\n\r\n");
}

TEST_F(EzIOTest, ReadingAnotherSetSelectsTheCurrentOneAgain) {
  store_.SetStreamAs("other", kStreamCreate);
  store_.Record("k", "o", true);
  store_.SetStreamAs("", kStreamCreate);
  const std::string current = store_.RecName();
  EXPECT_EQ(store_.GetValue("k", "", 0, "other"), "o");
  EXPECT_EQ(store_.RecName(), current);
  EXPECT_EQ(store_.GetValue("absent", "d", 0, "other"), "d");
  EXPECT_EQ(store_.RecName(), current);
  EXPECT_EQ(store_.GetValue("k", "not here"), "not here");
}

TEST_F(EzIOTest, ReloadFlagNoticesOtherWriters) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("k", "1", true);
  EXPECT_FALSE(store_.SetStreamAs("", kStreamReload));  // unchanged since our write
  std::filesystem::last_write_time(
      home_.HostPath() + "/" + kSettingsFile,
      std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_FALSE(store_.SetStreamAs("", kStreamReload));  // changed: selected again
  EXPECT_EQ(store_.GetValue("k"), "1");
  std::filesystem::remove(home_.HostPath() + "/" + kSettingsFile);
  EXPECT_TRUE(store_.SetStreamAs("", kStreamReload));  // the settings file disappeared
}

TEST_F(EzIOTest, LockedStoreIgnoresSelectionsAndWrites) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("k", "1", true);
  store_.SetLocked(true);
  EXPECT_FALSE(store_.SetStreamAs("other", kStreamCreate));
  EXPECT_FALSE(std::filesystem::exists(home_.HostPath() + "/other.nvi"));
  store_.Record("k", "2", true);
  EXPECT_EQ(store_.GetValue("k"), "1");
  store_.SetLocked(false);
  store_.Record("k", "3", true);
  EXPECT_EQ(store_.GetValue("k"), "3");
}

TEST_F(EzIOTest, MoveRenamesAFolderAndEverythingInside) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("A\\B\\k", "1");
  store_.Record("A\\B\\C\\k", "2");
  store_.Record("A\\Bx\\k", "3");  // shares the name's start, not the folder
  ASSERT_TRUE(store_.Move("A\\B", "A\\X"));
  EXPECT_EQ(store_.GetValue("A\\X\\k"), "1");
  EXPECT_EQ(store_.GetValue("A\\X\\C\\k"), "2");
  EXPECT_EQ(store_.GetValue("A\\B\\k", "gone"), "gone");
  EXPECT_EQ(store_.GetValue("A\\Bx\\k"), "3");
  EXPECT_FALSE(store_.IsDirty(store_.RecName()));

  for (const char* target : {"A\\Bx", "A\\X\\C\\D"}) {  // exists; inside the source
    SCOPED_TRACE(target);
    prompter_.shown.clear();
    EXPECT_FALSE(store_.Move("A\\X", target));
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, "The target folder already exists");
    EXPECT_EQ(prompter_.shown[0].icon, MsgIcon::kWarning);
  }
}

TEST_F(EzIOTest, ListAllEntriesThenFolders) {
  store_.SetStreamAs("", kStreamCreate);
  store_.Record("L\\e1", "v1");
  store_.Record("L\\e2", "v2");
  store_.Record("L\\sub1\\x", "");
  store_.Record("L\\sub1\\deep\\x", "");
  store_.Record("L\\sub2", "folder|value", false, -1);  // no line yet: refused
  store_.Record("L\\sub2\\y", "");
  store_.Record("L\\sub2", "folder|value", false, -1);
  FolderListing listing;
  ASSERT_EQ(store_.ListAll("L", listing), 4);
  EXPECT_EQ(listing.entries, 2u);
  EXPECT_EQ(listing.List, (std::vector<std::string>{"    L", "e2", "e1", "sub1", "sub2"}));
  EXPECT_EQ(listing.Value[1], "v2");
  EXPECT_EQ(listing.Value[4], "folder{#\u00A6\\}value");  // folder values clean only on request
  ASSERT_EQ(store_.ListAll("L", listing, true, false, true), 5);
  EXPECT_EQ(listing.List[4], "deep");
  EXPECT_EQ(listing.Value[5], "folder|value");
  EXPECT_EQ(store_.ListAll("Searched", listing), 0);
  EXPECT_EQ(listing.List, std::vector<std::string>{""});
  store_.Record("rootkey", "1");
  // The root's entries, then the top folders; the root line is not its own sub-folder.
  EXPECT_EQ(Names(""), (std::vector<std::string>{"rootkey", "L"}));
}

// An image-like set: prefixes count info lines, and RestrictScan reads them by position.
TEST_F(EzIOTest, ListAllReadsInfoLinesByPosition) {
  const auto info = [](const std::string& text) {
    std::string line = text;
    line.resize(45, ' ');
    return line + "\r\n";
  };
  home_.WriteHostFile("img.nvi",
                      "|C:|Docs\r\n"
                      "2   :_Root_:>|a.txt>|\r\n"
                      "3   Docs>|b.txt>|c.txt>|\r\n"
                      "1   2\\Old>|\r\n"
                      "1   Other>|\r\n\r\n");
  home_.WriteHostFile("img-Info.nvi", "\r\n" + info("root") + info("a.txt") + info("Docs") +
                                          info("b.txt") + info("c.txt") + info("Old") +
                                          info("Other"));
  ASSERT_FALSE(store_.SetStreamAs("img"));
  FolderListing listing;
  ASSERT_EQ(store_.ListAll("Docs", listing, false, true), 3);
  EXPECT_EQ(listing.FVal[0], info("Docs").substr(0, 45));
  EXPECT_EQ(listing.FVal[2], info("c.txt").substr(0, 45));
  EXPECT_EQ(listing.FVal[3], info("Old").substr(0, 45));

  std::filesystem::remove(home_.HostPath() + "/img-Info.nvi");
  EXPECT_EQ(store_.ListAll("Docs", listing, false, true), -1);
  EXPECT_TRUE(listing.infoError);
}

TEST_F(EzIOTest, OldWindows1252FilesAreReadAndWrittenBackAsUtf8) {
  home_.WriteHostFile("old.nvi", "|M\xFCll\r\n    1\\x>|caf\xE9>cr\xE8me \x80|\r\n\r\n");
  ASSERT_FALSE(store_.SetStreamAs("old"));
  EXPECT_EQ(store_.GetValue("m\u00DCll\\x\\caf\u00E9"), "cr\u00E8me \u20AC");
  store_.Record("M\u00FCll\\x\\new", "1", true);
  EXPECT_EQ(File("old.nvi"),
            "|M\u00FCll\r\n    1\\x>|new>1|caf\u00E9>cr\u00E8me \u20AC|\r\n\r\n\r\n");
}

TEST_F(EzIOTest, FailedWriteBeepsAndIsReported) {
  std::filesystem::create_directory(home_.HostPath() + "/blocked.nvi");  // cannot be replaced
  store_.SetStreamAs("blocked", kStreamCreate);
  store_.Record("k", "v");
  EXPECT_FALSE(store_.SaveRecords());
  EXPECT_GE(prompter_.beeps, 1);
}

// Random keys and values, including separators, line breaks and non-ASCII text, survive a
// write, a save and a reload by a fresh store.
TEST_F(EzIOTest, RoundTripProperty) {
  const std::vector<std::string> pieces = {
      "a",      "Z",      "0",      " ",  "|", ">", "\r\n", "\r", "\n",    "\u00E9",
      "\u00C9", "\u20AC", "\u0416", "\\", ".", "{", "[",    "#",  "\u00A6"};
  std::mt19937 random(20261212);
  const auto text = [&](int minLength, bool nameSafe) {
    std::string s;
    const int length = minLength + static_cast<int>(random() % 12);
    while (static_cast<int>(s.size()) < length) {
      const std::string& piece = pieces[random() % pieces.size()];
      if (nameSafe && piece.find_first_of("|>\r\n\\") != std::string::npos) continue;
      s += piece;
    }
    return s;
  };
  // Writes match keys without regard to case: the first spelling stays, the last value wins.
  std::map<std::string, std::pair<std::string, std::string>> expected;
  store_.SetStreamAs("prop", kStreamCreate);
  for (int i = 0; i < 300; ++i) {
    std::string key = text(1, true);
    for (int depth = random() % 3; depth > 0; --depth) key = text(1, true) + "\\" + key;
    const std::string value = text(0, false);
    store_.Record(key, value);
    auto [it, added] = expected.try_emplace(text::Fold(key), key, value);
    if (!added) it->second.second = value;
  }
  EXPECT_TRUE(store_.SaveRecords());
  EzIO fresh(prompter_, "tester");
  ASSERT_FALSE(fresh.SetStreamAs("prop"));
  for (const auto& [folded, entry] : expected) {
    EXPECT_EQ(fresh.GetValue(entry.first, "\x01missing"), entry.second) << entry.first;
  }
}

// Record files come from disk and may be damaged: every operation must cope with any bytes.
TEST_F(EzIOTest, DamagedFilesNeverBreakTheStore) {
  const std::string pieces[] = {"\r\n",      "\n",   "\r", "|", ">",    "\\",   "1\\", "99\\",
                                ":_Root_:>", "    ", "12", "x", "\xFF", "\xC3", "{#",  "[NWL"};
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = random() % 40; i > 0; --i) bytes += pieces[random() % std::size(pieces)];
    home_.WriteHostFile("damaged.nvi", bytes);
    home_.WriteHostFile("damaged-Info.nvi", bytes);
    EzIO store(prompter_, "tester");
    ASSERT_FALSE(store.SetStreamAs("damaged"));
    FolderListing listing;
    for (const char* key : {"x", "1\\x", "x\\x\\", ""}) {
      store.GetValue(key, "", 0);
      store.GetValue(key, "", -1);
      store.GetValue(key, "", 3);
      EXPECT_GE(store.ListAll(key, listing, true, round % 2 == 0, true), -1);
      EXPECT_EQ(listing.List.size(), listing.FVal.size());
    }
    store.Record("x\\k", "v");
    store.Record("x", "v", false, -1);
    store.Record("1\\x\\", "", false, 2, true);
    store.Record("x", "", false, -2);
    store.Move("x", "y");
    store.SaveRecords();
  }
}

}  // namespace
}  // namespace kavo
