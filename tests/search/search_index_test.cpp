// The search index beside an image must never change an answer. Random trees are imaged and
// searched with and without it, row for row; an index older than its image, a damaged one or
// a cut one is not read, and the search still answers right.
//
// Every failure names its seed and the search.
#include "search/search_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/image_files.h"
#include "search/image_lookup.h"
#include "search/search_driver.h"
#include "search/search_index_format.h"
#include "search/search_patterns.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;
using testing_support::ZipFileEntry;

constexpr const char* kImageName = "Archives\\HD\\D";
constexpr const char* kIndexFile = "Archives/HD/D-Search.idx";
constexpr const char* kRecordFile = "Archives/HD/D.nvi";

// Names and typed texts: ASCII in both cases, digits, letters that fold to letters of
// another byte length or not at all, three- and four-byte characters, and the characters a
// Windows name cannot hold.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  std::uint32_t Below(std::size_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(rng_() % n);
  }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint32_t>(percent); }

  std::string Text(std::size_t chars) {
    static const std::vector<std::vector<std::string>> kGroups = {
        Split("a b c d e f g h i j k l m n o p q r s t u v w x y z"),
        Split("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"),
        Split("0 1 2 3 4 5 6 7 8 9"),
        Split("é É ü Ü ß ω Ω Ĳ ĳ İ ı ſ Ж ж Ÿ 日 本 🎵"),
        Split("| < > : \" ? * \\"),
        Split(". - _ # [ ] ! ; + ( ) ~ , '"),
    };
    static const int kWeights[] = {50, 20, 10, 10, 4, 6};
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) {
      std::uint32_t pick = Below(100);
      std::size_t group = 0;
      while (pick >= static_cast<std::uint32_t>(kWeights[group])) pick -= kWeights[group++];
      out += kGroups[group][Below(kGroups[group].size())];
    }
    return out;
  }

  // 1 to 40 characters, unique among `taken`.
  std::string Name(std::set<std::string>& taken) {
    for (;;) {
      std::string name = Text(1 + Below(Chance(60) ? 12 : 40));
      if (name == "." || name == ".." || name.find(' ') == 0) continue;
      if (taken.insert(name).second) return name;
    }
  }

 private:
  static std::vector<std::string> Split(const std::string& spaced) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < spaced.size();) {
      const std::size_t end = std::min(spaced.find(' ', at), spaced.size());
      out.push_back(spaced.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }

  std::mt19937 rng_;
};

// Characters of a UTF-8 text, each as its bytes.
std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

class SearchIndexTest : public ::testing::Test {
 protected:
  SearchIndexTest() : drives_("D:=" + drive_.Path() + ":HD") {}

  fs::path Root() const { return drive_.Path(); }

  // A random tree; its names (host spelling) and folders (relative, "\"-separated) are kept.
  void MakeTree(Generator& gen) {
    folders_.assign(1, "");
    MakeFolder(gen, Root(), "", 0);
  }

  void MakeFolder(Generator& gen, const fs::path& host, const std::string& relative, int depth) {
    std::set<std::string> taken;
    const std::uint32_t files = gen.Below(depth == 0 ? 12 : 8);
    for (std::uint32_t i = 0; i < files; ++i) {
      const std::string name = gen.Name(taken) + (gen.Chance(30) ? ".txt" : "");
      names_.push_back(name);
      if (gen.Chance(8)) {
        std::set<std::string> inner;
        WriteFile(host / (name + ".zip"),
                  testing_support::ZipBytes({{gen.Name(inner) + "/" + gen.Name(inner), "z"},
                                             {gen.Name(inner), "zz"}}));
        continue;
      }
      WriteFile(host / name, std::string(gen.Below(50), 'x'));
    }
    const std::uint32_t subFolders = depth >= 4 ? 0 : gen.Below(depth < 2 ? 4 : 3);
    for (std::uint32_t i = 0; i < subFolders; ++i) {
      const std::string name = gen.Name(taken);
      names_.push_back(name);
      fs::create_directories(host / name);
      const std::string child = relative.empty() ? name : relative + "\\" + name;
      if (name.find_first_of("\\:*?\"<>|") == std::string::npos) folders_.push_back(child);
      MakeFolder(gen, host / name, child, depth + 1);
    }
  }

  void Build() {
    Progress progress;
    const ImageBuildResult built = BuildImage(zio_, context_, "D:\\", {}, progress);
    ASSERT_EQ(built.outcome, ImageBuildOutcome::kDone) << built.error;
  }

  FindResult FindIn(const std::string& container, const std::string& patterns, bool useIndex,
                    bool foldersOnly = false) {
    EzIO sio(prompter_, "tester");
    EXPECT_FALSE(sio.SetStreamAs(kImageName));
    sio.SetLocked(true);
    FindOptions options;
    options.useIndex = useIndex;
    options.shortPath = true;
    options.foldersOnly = foldersOnly;
    FindResult found = Find(sio, container, patterns, options);
    sio.SetLocked(false);
    return found;
  }

  static std::vector<std::string> Rows(const FindResult& found) {
    std::vector<std::string> rows;
    for (const ImageMatch& m : found.matches) {
      rows.push_back(std::string(m.path) + " | " + std::string(m.file) + " | " + std::string(m.info) + " | " +
                     std::to_string(m.position));
    }
    return rows;
  }

  // A typed text taken from the tree's names: a piece of 1 to 20 characters, in other letter
  // case at places, with wildcards inside; or any text at all (mostly found nowhere).
  std::string Typed(Generator& gen) {
    if (gen.Chance(10)) return gen.Text(1 + gen.Below(20));
    const std::vector<std::string> chars = Chars(names_[gen.Below(names_.size())]);
    const std::size_t length = std::min<std::size_t>(
        chars.size(), gen.Chance(30) ? 16 + gen.Below(5) : 1 + gen.Below(20));
    const std::size_t start = gen.Below(chars.size() - length + 1);
    std::string typed;
    for (std::size_t i = start; i < start + length; ++i) {
      const std::uint32_t roll = gen.Below(100);
      if (roll < 5) {
        typed += '?';
      } else if (roll < 10) {
        typed += '*';
      } else if (roll < 30 && chars[i].size() == 1 && std::isalpha(chars[i][0]) != 0) {
        typed += static_cast<char>(std::toupper(static_cast<unsigned char>(chars[i][0])));
      } else {
        typed += chars[i];
      }
    }
    return typed;
  }

  static bool IndexCanNarrow(const std::string& patterns) {
    for (const std::string& pattern : SplitPatterns(patterns)) {
      bool long_run = false;
      for (const std::string& run : LiteralRuns(pattern)) long_run = long_run || run.size() >= 3;
      if (!long_run) return false;
    }
    return !patterns.empty();
  }

  // Searches with and without the index; both answers must be the same, row for row.
  void ExpectSameAnswers(const std::string& container, const std::string& patterns,
                         const std::string& what, bool foldersOnly = false) {
    const FindResult without = FindIn(container, patterns, false, foldersOnly);
    const FindResult with = FindIn(container, patterns, true, foldersOnly);
    EXPECT_FALSE(without.indexUsed) << what;
    EXPECT_EQ(Rows(with), Rows(without)) << what;
    EXPECT_EQ(with.infoLines, without.infoLines) << what;
    EXPECT_EQ(with.found, without.found) << what;
    if (IndexCanNarrow(patterns)) {
      EXPECT_TRUE(with.indexUsed) << what;
      ++indexed_;
    }
  }

  std::string IndexBytes() const { return home_.ReadHostFile(kIndexFile); }
  void PutIndex(const std::string& bytes) const { home_.WriteHostFile(kIndexFile, bytes); }

  TempFolder drive_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  std::vector<std::string> names_;
  std::vector<std::string> folders_;
  int indexed_ = 0;
};

TEST_F(SearchIndexTest, RandomTreesAnswerTheSameWithAndWithoutTheIndex) {
  for (const std::uint32_t seed : {1U, 2U, 3U, 5U, 8U, 13U, 21U, 34U}) {
    fs::remove_all(Root());
    fs::create_directories(Root());
    names_.clear();
    Generator gen(seed);
    MakeTree(gen);
    Build();
    ASSERT_TRUE(fs::exists(home_.HostPath() + "/" + kIndexFile)) << "seed " << seed;
    for (int i = 0; i < 80; ++i) {
      std::string typed = Typed(gen);
      if (gen.Chance(25)) typed += ";" + Typed(gen);
      const std::string patterns = SearchBoxPatterns(typed, gen.Chance(80), gen.Chance(50));
      const std::string container =
          gen.Chance(70) ? std::string() : folders_[gen.Below(folders_.size())];
      ExpectSameAnswers(container, patterns,
                        "seed " + std::to_string(seed) + ": \"" + typed + "\" -> " + patterns +
                            " in \"" + container + "\"",
                        gen.Chance(5));
    }
  }
  EXPECT_GT(indexed_, 300);  // most searches went through the index
}

// A folder of more entries than one line can count goes on over continuation lines: the
// info-line numbers of matches on each of them must be the same.
TEST_F(SearchIndexTest, ContinuationLinesKeepTheirPositions) {
  for (int i = 0; i < 10'050; ++i) WriteFile(Root() / "big" / ("f" + std::to_string(i)), "");
  WriteFile(Root() / "big" / "zz rare needle", "");
  WriteFile(Root() / "small" / "another needle", "");
  Build();
  for (const std::string typed : {"needle", "f1000", "f99", "big", "zz r"}) {
    ExpectSameAnswers("", SearchBoxPatterns(typed, true, true), typed);
    ExpectSameAnswers("big", SearchBoxPatterns(typed, true, true), typed);
  }
  EXPECT_EQ(Rows(FindIn("", "*needle*", true)).size(), 2U);
}

TEST_F(SearchIndexTest, AWildcardInsideAWordIsAnsweredFromTheIndex) {
  for (const char* name : {"scan_0007.txt", "SCAN_12347.pdf", "scan_8.txt", "scanner7.doc",
                           "a scan_x7", "scan_7", "my Scan_Final_7.doc", "can_7"}) {
    WriteFile(Root() / "docs" / name, "");
  }
  Build();
  const std::string patterns = SearchBoxPatterns("scan_*7", true, true);
  const FindResult found = FindIn("", patterns, true);
  EXPECT_TRUE(found.indexUsed);
  std::vector<std::string> files;
  for (const ImageMatch& match : found.matches) files.emplace_back(match.file);
  EXPECT_EQ(files, (std::vector<std::string>{"SCAN_12347.pdf", "a scan_x7", "my Scan_Final_7.doc",
                                             "scan_0007.txt", "scan_7"}));
  ExpectSameAnswers("", patterns, "scan_*7");
}

// An index written for an earlier image is not read; the search that passed it over writes
// a new one, which the next search reads. An image written moments ago is left to its writer.
TEST_F(SearchIndexTest, AnIndexOlderThanItsImageIsNotUsed) {
  WriteFile(Root() / "old needle.txt", "");
  Build();
  const std::string old = IndexBytes();
  WriteFile(Root() / "new needle.txt", "");
  Build();
  PutIndex(old);

  const FindResult stale = FindIn("", "*needle*", true);
  EXPECT_FALSE(stale.indexUsed);
  EXPECT_TRUE(stale.indexOutdated);
  EXPECT_EQ(stale.matches.size(), 2U);

  struct Sink final : SearchResultSink {
    std::size_t rows = 0;
    void Deliver(std::vector<ResultRow> delivered) override { rows += delivered.size(); }
  } sink;
  const auto search = [&] {
    Progress progress;
    SearchRequest request;
    request.text = "needle";
    EzIO sio(prompter_, "tester");
    RunSearch(request, zio_, sio, sink, progress);
  };
  search();
  EXPECT_EQ(sink.rows, 2U);
  EXPECT_EQ(IndexBytes(), old);

  const std::string record = home_.HostPath() + "/" + kRecordFile;
  fs::last_write_time(record, fs::last_write_time(record) - std::chrono::minutes(1));
  search();
  EXPECT_EQ(sink.rows, 4U);
  EXPECT_NE(IndexBytes(), old);
  const FindResult fresh = FindIn("", "*needle*", true);
  EXPECT_TRUE(fresh.indexUsed);
  EXPECT_FALSE(fresh.indexOutdated);
  EXPECT_EQ(Rows(fresh), Rows(stale));
}

TEST_F(SearchIndexTest, AMissingIndexIsNoError) {
  WriteFile(Root() / "needle.txt", "");
  Build();
  fs::remove(home_.HostPath() + "/" + kIndexFile);
  const FindResult found = FindIn("", "*needle*", true);
  EXPECT_FALSE(found.indexUsed);
  EXPECT_TRUE(found.indexOutdated);
  EXPECT_EQ(found.matches.size(), 1U);
}

// Bytes flipped anywhere, or the file cut anywhere: no search answers differently. Damage to
// the header or the directory keeps the index from being read at all; damage to the line
// table, when lines are asked for (a text in no line needs none); damage to a posting list,
// when that list is read.
TEST_F(SearchIndexTest, ADamagedOrCutIndexIsNotUsed) {
  Generator gen(77);
  MakeTree(gen);
  for (const char* name : {"needle one.txt", "the needle", "needless"}) {
    WriteFile(Root() / name, "");
  }
  Build();
  const std::string whole = IndexBytes();
  const auto u64 = [&](std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(whole[at + i]);
    return value;
  };
  const std::size_t postingsAt = u64(index_format::kPostingsAt);
  const std::size_t directoryAt = u64(index_format::kDirectoryAt);
  ASSERT_LT(postingsAt, whole.size());
  const std::vector<std::string> queries = {"*needle*", "*need*", "*.txt", "*zzqqx*"};
  std::vector<std::vector<std::string>> expected;
  for (const std::string& query : queries) expected.push_back(Rows(FindIn("", query, false)));

  const auto check = [&](const std::string& damage, bool readable, bool readableWithoutLines) {
    for (std::size_t q = 0; q < queries.size(); ++q) {
      const FindResult found = FindIn("", queries[q], true);
      EXPECT_EQ(Rows(found), expected[q]) << damage << ", " << queries[q];
      const bool needsLines = !expected[q].empty();
      if (!readable && (needsLines || !readableWithoutLines)) {
        EXPECT_FALSE(found.indexUsed) << damage << ", " << queries[q];
      }
      if (readableWithoutLines && !needsLines) {
        EXPECT_TRUE(found.indexUsed) << damage << ", " << queries[q];
      }
    }
  };
  std::set<std::size_t> places;
  for (std::size_t at = 0; at < index_format::kHeaderBytes; ++at) places.insert(at);
  for (std::size_t at = 0; at < whole.size(); at += 1 + gen.Below(whole.size() / 150)) {
    places.insert(at);
  }
  places.insert(whole.size() - 1);
  for (const std::size_t at : places) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << gen.Below(8)));
    PutIndex(flipped);
    const bool inLineTable = at >= index_format::kHeaderBytes && at < directoryAt;
    check("byte " + std::to_string(at) + " flipped", at >= postingsAt, inLineTable);
  }
  for (const std::size_t size : places) {
    PutIndex(whole.substr(0, size));
    check("cut to " + std::to_string(size) + " bytes", false, false);
  }
  PutIndex(whole + "x");
  check("a byte added", false, false);

  // Every byte of the posting lists, one at a time.
  PutIndex(whole);
  ASSERT_TRUE(FindIn("", "*needle*", true).indexUsed);
  for (std::size_t at = postingsAt; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    PutIndex(flipped);
    const FindResult found = FindIn("", "*needle*", true);
    EXPECT_EQ(Rows(found), expected[0]) << "posting byte " << at;
  }
}

// Gathered in two halves on two threads, an index is the same byte for byte as one gathered
// in one pass: a list whose lines lie in both halves, one only in the later half, a split
// that falls on the first or last line, line ends with and without "\r".
TEST_F(SearchIndexTest, TwoHalvesGiveTheSameIndexAsOnePass) {
  Generator gen(11);
  MakeTree(gen);
  Build();
  const std::string image = home_.ReadHostFile("Archives/HD/D.nvi");
  const platform::FileTime time{std::chrono::seconds(1700000000)};
  const std::vector<std::string> texts = {
      image,
      image.substr(0, image.size() / 3),  // cut inside a line
      "",
      "header only",
      "h\r\n",
      "h\r\n    :_Root_:>|abcd>x|\r\n",
      "h\r\n    :_Root_:>|abcd>x|\r\n    2\\a:abcd>|bcde>|\r\n",
      "h\n    :x>|late>|\n    :y>|early late>|",  // no final line break
      "h\r\n    :a>|one>|\r\n    :b>|two>|\r\n    :c>|one two>|\r\n\r\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const std::string once = BuildSearchIndex(text, time, 1);
    EXPECT_EQ(BuildSearchIndex(text, time, 2), once);
    EXPECT_EQ(BuildSearchIndex(text, time), once);
  }
}

TEST_F(SearchIndexTest, DeletingAnImageDeletesItsIndex) {
  WriteFile(Root() / "needle.txt", "x");
  Build();
  ASSERT_TRUE(fs::exists(home_.HostPath() + "/" + kIndexFile));
  DeleteImage(ImageFiles::Named(kImageName));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/" + kIndexFile));
}

// A pair staged by a build killed before its commit mark is never completed; deleting the
// image takes it too, and a completed pair is not brought back.
TEST_F(SearchIndexTest, DeletingAnImageDeletesWhatAKilledBuildStaged) {
  WriteFile(Root() / "needle.txt", "x");
  Build();
  const std::string base = home_.HostPath() + "/Archives/HD/";
  for (const char* staged : {"D.nvi.new", "D-Info.nvi.new"}) WriteFile(base + staged, "x");
  DeleteImage(ImageFiles::Named(kImageName));
  EXPECT_TRUE(fs::is_empty(base)) << fs::directory_iterator(base)->path();
}

TEST(LiteralRunsTest, RunsAreReadAsTheMatcherReadsThePattern) {
  const struct {
    const char* pattern;
    std::vector<std::string> runs;
  } kCases[] = {
      {"*scan_*7*", {"scan_", "7"}},
      {"*.mp3", {".mp3"}},
      {"a?bc#def", {"a", "bc", "def"}},
      {"ab[xy]cd[!z]ef", {"ab", "cd", "ef"}},
      {"song [live", {"song [live"}},  // an unclosed "[" is itself
      {"a[]bcd", {"a", "bcd"}},          // "[]" stands for no character
      {"x[]]yz", {"x", "]yz"}},          // the list ends at the first "]"
      {"*", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(LiteralRuns(c.pattern), c.runs) << c.pattern;
}

}  // namespace
}  // namespace kavo::search
