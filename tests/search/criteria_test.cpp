/*
 * Tests search criteria and the criteria panel helpers. First come wildcard name and phrase
 * matching. Next, CriteriaReject decides whether an item fails the size, date or phrase criteria.
 * An item is either an info line or a real file written into a TempHome whose modification time
 * the fixture sets. Most cases are checked on both kinds with the same numbers, so the two paths
 * must agree. The last group covers the pure panel functions: date box parsing and formatting,
 * part selection, size box parsing, reformatting, spin steps and range keeping, and
 * CriteriaFromBoxes.
 */
#include "search/criteria.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <stop_token>
#include <string>

#include "platform/enumerate.h"
#include "search/image_layout.h"
#include "support/temp_home.h"

namespace kavo::search {
namespace {

using testing_support::TempHome;
using namespace std::chrono_literals;

// --- Name and phrase tests -----------------------------------------------------------------

TEST(IsSearchMatchTest, TestsTheFoldedFirstFieldAgainstAnyPattern) {
  // The patterns are separated by ';'. A name matches when any single pattern matches it.
  const PatternList patterns = CompilePatterns("*.mp3;*.wma");
  struct Row {
    const char* name;
    bool match;
    const char* why;
  };
  const Row rows[] = {
      {"Song.MP3", true, "letter case is ignored"},
      {"song.wma>1234", true, "the second pattern, a record entry"},
      {"notes.txt>song.mp3", false, "only the text before the first > counts"},
      {"\xC3\x89T\xC3\x89.MP3", true, "non-ASCII capitals fold too"},
      {"song.mp3x", false, "whole-name comparison"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // In the rows, only the part before the first '>' is tested, and the comparison covers the
    // whole name, so "song.mp3x" fails "*.mp3".
    EXPECT_EQ(IsSearchMatch(row.name, patterns), row.match) << row.name;
  }
  // An empty pattern list matches nothing, not everything.
  EXPECT_FALSE(IsSearchMatch("anything", PatternList{}));
  // A 304-byte name is still folded before the comparison.
  EXPECT_TRUE(IsSearchMatch(std::string(300, 'A') + ".MP3", patterns)) << "a long name folds too";
}

// The list grammar: ';' separates alternatives, and '+' joins parts that must all match. Each part
// is a whole-text wildcard, so "report" with no stars matches only the exact text "report".
// Example: "ab" fails "*x*+*a*", then passes "*b*+*a*".
TEST(PhraseMatchTest, SemicolonIsOrAndPlusIsAnd) {
  struct Row {
    const char* text;
    const char* list;
    bool match;
    const char* why;
  };
  const Row rows[] = {
      {"hello big world", "*hello*+*world*", true, "both parts"},
      {"hello", "*hello*+*world*", false, "one part missing"},
      {"world", "*hello*;*world*", true, "the second alternative"},
      {"neither", "*hello*;*world*", false, "no alternative"},
      {"ab", "*x*+*a*;*b*+*a*", true, "all parts of the second alternative"},
      {"report", "report", true, "a quoted term: the whole text"},
      {"my report", "report", false, "a quoted term does not float"},
      {"", "*", true, "an empty box's list passes an empty piece"},
      {"abc", "", false, "an empty list holds no alternative"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(PhraseMatch(row.text, row.list), row.match) << row.text << " / " << row.list;
  }
}

TEST(PhrasePatternsTest, BoxTextsAreFoldedExpandedAndSet) {
  // The box text is folded and wrapped in stars, so "Hello" matches inside "say hello!".
  EXPECT_TRUE(PhrasePatterns::FromBox("Hello").Matches("say hello!"));
  EXPECT_TRUE(PhrasePatterns::FromBox("a").IsSet());  // "*a*"
  // An empty box becomes "*", which matches anything and therefore counts as not set. A blank box
  // is treated the same way.
  EXPECT_FALSE(PhrasePatterns::FromBox("").IsSet());  // "*"
  EXPECT_FALSE(PhrasePatterns::FromBox("   ").IsSet());
  EXPECT_FALSE(PhrasePatterns().IsSet());
  EXPECT_TRUE(PhrasePatterns().Empty());
  // A default object holds no alternative at all, so it rejects even "". FromBox("") instead gives
  // "*", which accepts "".
  EXPECT_FALSE(PhrasePatterns().Matches(""));
}

// --- Criteria test ---------------------------------------------------------------------------

platform::FileTime Local(const char* dateTime) {
  // A text that fails to parse is recorded as a test failure. The helper then returns a zero
  // FileTime so the caller can go on.
  const std::optional<platform::FileTime> time = platform::ParseLocalDateTime(dateTime);
  EXPECT_TRUE(time.has_value()) << dateTime;
  return time.value_or(platform::FileTime{});
}

std::string Info(std::uint64_t size, const char* dateTime) {
  // The size is written as decimal text and the item is a file named x.txt, as image_layout lays
  // out an info line.
  return image_layout::InfoLine(std::to_string(size), dateTime, image_layout::kKindFile, "x.txt");
}

class CriteriaTest : public ::testing::Test {
 protected:
  TempHome home_;

  // A file in the temp folder; its logical path.
  std::string File(const std::string& name, const std::string& bytes) {
    // Writes the bytes into the temp home's host folder and returns the logical path, which is the
    // form CriteriaItem::Path takes.
    home_.WriteHostFile(name, bytes);
    return Path(name);
  }
  std::string Path(const std::string& name) const { return home_.Logical() + "\\" + name; }
  void SetModified(const std::string& name, platform::FileTime time) {
    const auto since = time.time_since_epoch();
    // floor, not truncation, keeps the nanosecond part in [0, 1e9) for times before the epoch. For
    // example, -1.5 s becomes -2 s plus 500,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const timespec stamp{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
    // The access time and the modification time are both set to the same stamp.
    const timespec times[2] = {stamp, stamp};
    // The host path is absolute, so AT_FDCWD does not matter. Flags of 0 follow symbolic links.
    ASSERT_EQ(utimensat(AT_FDCWD, (home_.HostPath() + "/" + name).c_str(), times, 0), 0);
  }
};

// An empty optional means no bound on that side.
struct SizeCase {
  std::optional<std::uint64_t> minBytes;
  std::optional<std::uint64_t> maxBytes;
  std::uint64_t size;
  bool reject;
  const char* why;
};

// One KB is 1,024 bytes, so 10 KB is 10,240 bytes.
constexpr std::uint64_t kTenKb = 10 * 1024;
constexpr std::uint64_t kTwentyKb = 20 * 1024;

// Both bounds are exclusive: the size must be above minBytes and below maxBytes.
const SizeCase kSizeCases[] = {
    {kTenKb, std::nullopt, kTenKb, true, "a minimum of 10 KB rejects exactly 10,240 bytes"},
    {kTenKb, std::nullopt, kTenKb + 1, false, "one byte more passes"},
    {std::nullopt, kTwentyKb, kTwentyKb, true, "the maximum is excluded too"},
    {std::nullopt, kTwentyKb, kTwentyKb - 1, false, "one byte less passes"},
    {kTenKb, kTwentyKb, 15000, false, "inside both bounds"},
    {kTenKb, kTwentyKb, 5, true, "below the range"},
    {std::nullopt, std::nullopt, 0, false, "no bounds set"},
};

TEST_F(CriteriaTest, SizeBoundsAreBothExcluded) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.why);
    SearchCriteria criteria;
    criteria.sizeOn = true;
    criteria.minBytes = c.minBytes;
    criteria.maxBytes = c.maxBytes;
    const std::string line = Info(c.size, "2024-03-01 12:00:00");
    EXPECT_EQ(CriteriaReject(criteria, CriteriaItem::InfoLine(line)), c.reject) << "info line";
    // The same file name is rewritten each round with c.size bytes, so the real file and the info
    // line report equal sizes.
    const std::string path = File("sized.bin", std::string(c.size, 'x'));
    EXPECT_EQ(CriteriaReject(criteria, CriteriaItem::Path(path)), c.reject) << "real file";
  }
}

TEST_F(CriteriaTest, SizeAndDateFailAFileWithoutStatus) {
  SearchCriteria criteria;
  criteria.sizeOn = true;
  criteria.maxBytes = kTwentyKb;
  // A missing file has no status, so an active size or date criterion rejects it rather than
  // passing it.
  EXPECT_TRUE(CriteriaReject(criteria, CriteriaItem::Path(Path("missing.txt"))));
  // Resetting to defaults turns size off, so only the date criterion applies below.
  criteria = {};
  criteria.dateOn = true;
  criteria.after = Local("2000-01-01 00:00:00");
  EXPECT_TRUE(CriteriaReject(criteria, CriteriaItem::Path(Path("missing.txt"))));
  // An empty date text gives an info line with no readable date, which fails the same way a
  // missing file does.
  EXPECT_TRUE(CriteriaReject(criteria, CriteriaItem::InfoLine(Info(1, ""))))
      << "an info line without a readable date";
}

struct DateCase {
  const char* itemTime;
  bool reject;
  const char* why;
};

// Boxes "01/03/2024" and "05/03/2024": the range runs from the start of 1 March (excluded) to
// the end of 5 March.
const DateCase kDateCases[] = {
    {"2024-03-01 00:00:00", true, "exactly the between date is not later than it"},
    {"2024-03-01 00:00:01", false, "the first second after it"},
    {"2024-03-03 12:00:00", false, "inside"},
    {"2024-03-05 23:59:59", false, "the whole and day counts"},
    {"2024-03-06 00:00:00", true, "the next day is later than the and date"},
    {"2024-02-29 23:59:59", true, "before the range"},
};

TEST_F(CriteriaTest, DateBoxesBoundWholeDays) {
  CriteriaBoxes boxes;
  boxes.dateOn = true;
  boxes.between = "01/03/2024";
  boxes.andDate = "05/03/2024";
  // CriteriaFromBoxes turns the day texts into bounds: after the start of the first day and up to
  // the end of the second.
  const SearchCriteria criteria = CriteriaFromBoxes(boxes);
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CriteriaReject(criteria, CriteriaItem::InfoLine(Info(1, c.itemTime))), c.reject)
        << "info line " << c.itemTime;
    const std::string path = File("dated.txt", "x");
    // The time must be set after writing, because writing the file changes its modification time
    // again.
    SetModified("dated.txt", Local(c.itemTime));
    EXPECT_EQ(CriteriaReject(criteria, CriteriaItem::Path(path)), c.reject)
        << "real file " << c.itemTime;
  }
}

TEST_F(CriteriaTest, TodayInBothDateBoxesMeansChangedToday) {
  CriteriaBoxes boxes;
  boxes.dateOn = true;
  // Both boxes get today's date in the form DateBoxText writes, so the range is today only.
  boxes.between = boxes.andDate = DateBoxText(LocalToday());  // what the panel fills in
  const SearchCriteria criteria = CriteriaFromBoxes(boxes);
  const std::string path = File("fresh.txt", "x");
  EXPECT_FALSE(CriteriaReject(criteria, CriteriaItem::Path(path)));
  // 48 hours back always lands on an earlier day, so the file now falls before the range.
  SetModified("fresh.txt", std::chrono::system_clock::now() - 48h);
  EXPECT_TRUE(CriteriaReject(criteria, CriteriaItem::Path(path)));
}

TEST_F(CriteriaTest, OneDateBoxAlone) {
  CriteriaBoxes boxes;
  boxes.dateOn = true;
  // An ISO text in the between box alone sets only a lower bound, so 2030 passes.
  boxes.between = "2024-03-01";
  EXPECT_FALSE(CriteriaReject(CriteriaFromBoxes(boxes),
                              CriteriaItem::InfoLine(Info(1, "2030-01-01 00:00:00"))));
  boxes.between = "not a date";
  boxes.andDate = "01/03/2024";
  EXPECT_FALSE(CriteriaReject(CriteriaFromBoxes(boxes),
                              CriteriaItem::InfoLine(Info(1, "1990-01-01 00:00:00"))))
      << "an unreadable between box sets no lower bound";
  // With no lower bound, only the end of 1 March limits the range: 1990 passes and 2 March fails.
  EXPECT_TRUE(CriteriaReject(CriteriaFromBoxes(boxes),
                             CriteriaItem::InfoLine(Info(1, "2024-03-02 00:00:00"))));
}

// A file whose text sits at chosen offsets among filler, to place words in pieces.
std::string FileText(std::size_t size, std::size_t at, const std::string& word) {
  // The word must fit inside size bytes. The filler is '.' so it never matches a test word.
  std::string text(size, '.');
  text.replace(at, word.size(), word);
  return text;
}

struct PhraseCase {
  const char* orWord;
  const char* andExcluding;
  std::string content;
  bool reject;
  const char* why;
};

// The offsets assume the file is read in pieces of 10,000 bytes and each piece is matched alone. A
// word at 9997 covers bytes 9997 to 10002, so it crosses the boundary and is missed. A word at
// 15000 lies wholly in the second piece. A word at 19994 ends exactly at byte 20000. An include
// found in an early piece still waits until every piece is checked for the exclude words. '+'
// parts in different pieces never meet.
TEST_F(CriteriaTest, PhraseReadsTheFileInPieces) {
  const PhraseCase cases[] = {
      {"needle", "", "a needle here", false, "word in a small file"},
      {"Needle", "", "A NEEDLE HERE", false, "letter case ignored on both sides"},
      {"needle", "", "nothing here", true, "word missing"},
      {"needle", "", FileText(25000, 15000, "needle"), false, "word in the second piece"},
      {"needle", "", FileText(25000, 9997, "needle"), true, "a word across two pieces is not seen"},
      {"needle", "", FileText(20000, 19994, "needle"), false, "word at the very end"},
      {"", "secret", FileText(25000, 21000, "secret"), true, "excluded word in the last piece"},
      {"", "secret", FileText(25000, 100, "plain"), false, "exclude only: other files pass"},
      {"needle", "secret", FileText(30000, 100, "needle") + "secret", true,
       "found early, excluded later: the exclude list waits for the last piece"},
      {"needle", "secret", FileText(30000, 25000, "needle"), false, "found, nothing excluded"},
      {"needle;pin", "", "a pin", false, "or: the second word"},
      {"red+blue", "", "red and blue", false, "and: both in one piece"},
      {"red+blue", "", FileText(25000, 0, "red") + "blue", true, "and: parts in different pieces"},
      {"needle", "", "", true, "an empty file is one empty piece"},
      {"", "secret", "", false, "an empty file passes an exclude-only test"},
      {"\xC3\xA9"
       "cole",
       "",
       std::string(9999, 'x') + "\xC3\x89 \xC3\x89"
                                "COLE",
       false,
       "a character cut at the piece boundary folds without harm; the word is whole after it"},
  };
  for (const PhraseCase& c : cases) {
    SCOPED_TRACE(c.why);
    CriteriaBoxes boxes;
    boxes.phraseOn = true;
    boxes.orWord = c.orWord;
    boxes.andExcluding = c.andExcluding;
    // The same file is rewritten for each case.
    const std::string path = File("phrase.txt", c.content);
    EXPECT_EQ(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::Path(path)), c.reject);
  }
}

TEST_F(CriteriaTest, PhraseOnItemsWithoutText) {
  CriteriaBoxes boxes;
  boxes.phraseOn = true;
  boxes.orWord = "needle";
  const std::string line = Info(100, "2024-03-01 12:00:00");
  // An info line has no content, so it counts as one empty piece. An include word cannot be found
  // in it, and a missing file fails the same way.
  EXPECT_TRUE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::InfoLine(line)))
      << "an info line is one empty piece: no word in it";
  EXPECT_TRUE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::Path(Path("gone.txt"))));
  boxes.orWord.clear();
  boxes.andExcluding = "secret";
  // With only an exclude set, the empty piece holds nothing excluded, so both kinds of item pass.
  EXPECT_FALSE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::InfoLine(line)));
  EXPECT_FALSE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::Path(Path("gone.txt"))))
      << "an unreadable file is one empty piece too";
}

// With phrase off, the result depends only on the item. An existing file or folder passes, a
// vanished path fails, and an info line that reaches this point passes. With phrase on but both
// patterns set to "*", which counts as not set, even the vanished path passes.
TEST_F(CriteriaTest, PhraseOffOrEmptyDecidesByTheItemAlone) {
  File("there.txt", "x");
  home_.WriteHostFile("folder/inside.txt", "x");
  struct Row {
    bool phraseOn;
    CriteriaItem item;
    bool reject;
    const char* why;
  };
  const std::string there = Path("there.txt");
  const std::string folder = Path("folder");
  const std::string gone = Path("gone.txt");
  const std::string line = Info(1, "2024-03-01 12:00:00");
  const Row rows[] = {
      {false, CriteriaItem::Path(there), false, "an existing file (archive attribute)"},
      {false, CriteriaItem::Path(folder), false, "an existing folder (directory attribute)"},
      {false, CriteriaItem::Path(gone), true, "a vanished file"},
      {false, CriteriaItem::InfoLine(line), false, "an info line passed size and date"},
      {true, CriteriaItem::Path(gone), false, "phrase on, both boxes empty: passes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SearchCriteria criteria;
    criteria.phraseOn = row.phraseOn;
    criteria.include = PhrasePatterns::FromBox("");
    criteria.exclude = PhrasePatterns::FromBox("");
    EXPECT_EQ(CriteriaReject(criteria, row.item), row.reject);
  }
}

TEST_F(CriteriaTest, SizeFailsBeforeThePhraseIsRead) {
  CriteriaBoxes boxes;
  boxes.phraseOn = boxes.sizeOn = true;
  boxes.orWord = "needle";
  boxes.atLeast = "1 KB";
  const std::string path = File("small.txt", "needle");
  // The 6-byte file is below the "1 KB" minimum, so it fails even though it holds the word. The
  // next call shows that the phrase alone would pass it.
  EXPECT_TRUE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::Path(path)));
  boxes.sizeOn = false;
  EXPECT_FALSE(CriteriaReject(CriteriaFromBoxes(boxes), CriteriaItem::Path(path)));
}

TEST_F(CriteriaTest, AStopBetweenPiecesFailsTheItem) {
  CriteriaBoxes boxes;
  boxes.phraseOn = true;
  boxes.orWord = "needle";
  const SearchCriteria criteria = CriteriaFromBoxes(boxes);
  std::stop_source stop;
  // The stop is requested before the call, so any stop check during the read sees it.
  stop.request_stop();
  const Progress stopped(stop.get_token());
  const std::string late = File("late.txt", FileText(25000, 15000, "needle"));
  // The word is in the second piece, so the stop check between pieces fails the item first.
  // Without the progress object, the same file passes.
  EXPECT_TRUE(CriteriaReject(criteria, CriteriaItem::Path(late), &stopped));
  EXPECT_FALSE(CriteriaReject(criteria, CriteriaItem::Path(late)));
  const std::string early = File("early.txt", FileText(25000, 10, "needle"));
  // A word found in the first piece decides the item before any stop check runs.
  EXPECT_FALSE(CriteriaReject(criteria, CriteriaItem::Path(early), &stopped))
      << "found in the first piece, before any stop check";
}

TEST(CriteriaItemTest, TextWithADriveIsAPath) {
  // FromText treats text that starts with a drive as a path. Anything else, including empty text,
  // is treated as an info line.
  EXPECT_EQ(CriteriaItem::FromText("C:\\a.txt").kind, CriteriaItem::Kind::kPath);
  EXPECT_EQ(CriteriaItem::FromText(Info(1, "2024-03-01 12:00:00")).kind,
            CriteriaItem::Kind::kInfoLine);
  EXPECT_EQ(CriteriaItem::FromText("").kind, CriteriaItem::Kind::kInfoLine);
}

// --- Criteria panel values -------------------------------------------------------------------

TEST(CriteriaPanelTest, Captions) {
  // The unchecked captions end in "..."; a checked Size or Date caption reads "is" instead.
  EXPECT_EQ(CriterionCaption(Criterion::kPhrase, false), " Containing a phrase...");
  EXPECT_EQ(CriterionCaption(Criterion::kPhrase, true), " Containing a phrase");
  EXPECT_EQ(CriterionCaption(Criterion::kSize, false), " Size...");
  EXPECT_EQ(CriterionCaption(Criterion::kSize, true), " Size is");
  EXPECT_EQ(CriterionCaption(Criterion::kDate, true), " Date is");
}

TEST(CriteriaPanelTest, DateBoxTexts) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::year;
  using std::chrono::year_month_day;
  struct Row {
    const char* text;
    std::optional<year_month_day> date;
    const char* why;
  };
  // Accepted forms are d/m/yyyy with one or two digits per part, blanks around the text, and ISO
  // yyyy-mm-dd. Impossible dates, two-digit years, day-first dashes and extra parts give nullopt.
  const Row rows[] = {
      {"25/12/2024", year_month_day{year(2024), month(12), day(25)}, "as the panel writes it"},
      {"5/3/2024", year_month_day{year(2024), month(3), day(5)}, "one-digit day and month"},
      {" 05/03/2024 ", year_month_day{year(2024), month(3), day(5)}, "blanks around"},
      {"2024-03-05", year_month_day{year(2024), month(3), day(5)}, "ISO form"},
      {"29/02/2024", year_month_day{year(2024), month(2), day(29)}, "leap day"},
      {"29/02/2023", std::nullopt, "no leap day that year"},
      {"13/13/2024", std::nullopt, "month 13"},
      {"25/12/24", std::nullopt, "two-digit year"},
      {"25-12-2024", std::nullopt, "dashes with the day first"},
      {"", std::nullopt, "empty"},
      {"25/12/2024/1", std::nullopt, "too many parts"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(ParseDateBox(row.text), row.date) << row.text;
  }
  const year_month_day christmas{year(2024), month(12), day(25)};
  // DateBoxText zero-pads the day and month, and ParseDateBox reads its output back to the same
  // date.
  EXPECT_EQ(DateBoxText(christmas), "25/12/2024");
  EXPECT_EQ(DateBoxText(year_month_day{year(2024), month(3), day(5)}), "05/03/2024");
  EXPECT_EQ(ParseDateBox(DateBoxText(LocalToday())), LocalToday());
}

TEST(CriteriaPanelTest, LongDatesInTheTooltip) {
  // The name is copied into a string because the pointer setlocale returns may be overwritten by
  // the next setlocale call.
  const std::string previous = std::setlocale(LC_TIME, nullptr);
  // The "C" locale gives fixed English day and month names, and the old locale is restored at the
  // end.
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(DateRangeTooltip("25/12/2024", "2025-01-01"),
            "Between Wednesday, 25 December 2024 And Wednesday, 1 January 2025");
  // A box text that does not parse is shown unchanged in the tooltip.
  EXPECT_EQ(DateRangeTooltip("soon", "01/01/2025"), "Between soon And Wednesday, 1 January 2025");
  std::setlocale(LC_TIME, previous.c_str());
}

TEST(CriteriaPanelTest, ClickInADateBoxSelectsAPart) {
  struct Row {
    const char* text;
    std::size_t caret;
    std::size_t start;
    std::size_t length;
    const char* why;
  };
  // The caret selects the part it touches. A caret right before a '/' stays with the part before
  // it, and right after a '/' it selects the next part. The year runs to the end of the text, and
  // text with no '/' is selected whole. Example: "25/12/2024" with the caret at 7 gives start 6,
  // length 4.
  const Row rows[] = {
      {"25/12/2024", 0, 0, 2, "at the start: the first 2 characters"},
      {"25/12/2024", 1, 0, 2, "inside the day"},
      {"25/12/2024", 2, 0, 2, "right before the first /"},
      {"25/12/2024", 3, 3, 2, "right after it: the month"},
      {"25/12/2024", 7, 6, 4, "the year runs to the end"},
      {"25/12/2024", 10, 6, 4, "at the end"},
      {"5/3/2024", 2, 2, 1, "one-digit month"},
      {"x", 0, 0, 1, "short text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const TextSelection selection = DatePartAt(row.text, row.caret);
    EXPECT_EQ(selection.start, row.start);
    EXPECT_EQ(selection.length, row.length);
  }
}

TEST(CriteriaPanelTest, SizeBoxNumbers) {
  // Commas and the " KB" suffix are ignored, and text without digits reads as 0.
  EXPECT_EQ(SizeBoxNumber("1,024 KB"), 1024);
  EXPECT_EQ(SizeBoxNumber(""), 0);
  EXPECT_EQ(SizeBoxNumber(" KB"), 0);
  EXPECT_EQ(SizeBoxBytes("10 KB"), kTenKb);
  // The bytes are the number times 1,024: 1,000 gives 1,024,000, and "1.5" gives 1,536.
  EXPECT_EQ(SizeBoxBytes("1,000 KB"), 1024000u);
  EXPECT_EQ(SizeBoxBytes("1.5"), 1536u);
  // A zero or empty box gives no bound rather than a bound of 0.
  EXPECT_EQ(SizeBoxBytes("0 KB"), std::nullopt);
  EXPECT_EQ(SizeBoxBytes(""), std::nullopt);
}

TEST(CriteriaPanelTest, SizeBoxChangesKeepTheRangeOpen) {
  struct Row {
    SizeBoxes before;
    bool atMostChanged;
    SizeBoxes after;
    const char* why;
  };
  // After a change, the boxes that cross follow each other so the minimum never exceeds the
  // maximum, and the previous fields record the new values. A 0 empties its box.
  const Row rows[] = {
      {{"100 KB", "", "", ""}, false, {"100 KB", "", "100 KB", ""}, "no maximum: nothing to keep"},
      {{"100 KB", "500 KB", "", "200 KB"},
       true,
       {"100 KB", "500 KB", "", "500 KB"},
       "maximum above minimum"},
      {{"100 KB", "50 KB", "", "200 KB"},
       true,
       {"50 KB", "50 KB", "", "50 KB"},
       "maximum moved below: the minimum follows it"},
      {{"100 KB", "5", "", ""},
       true,
       {"100 KB", "100 KB", "", "100 KB"},
       "a first digit in an empty maximum takes the minimum"},
      {{"300 KB", "200 KB", "100 KB", "200 KB"},
       false,
       {"300 KB", "300 KB", "300 KB", "200 KB"},
       "minimum raised past the maximum: the maximum follows it"},
      {{"0", "", "100 KB", ""}, false, {"", "", "", ""}, "typing 0 empties the box"},
      {{"100 KB", "0 KB", "", "200 KB"},
       true,
       {"0 KB", "", "", ""},
       "a maximum of 0 is copied down before the box empties"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SizeBoxes boxes = row.before;
    ApplySizeBoxChange(boxes, row.atMostChanged);
    EXPECT_EQ(boxes.atLeast, row.after.atLeast);
    EXPECT_EQ(boxes.atMost, row.after.atMost);
    EXPECT_EQ(boxes.previousAtLeast, row.after.previousAtLeast);
    EXPECT_EQ(boxes.previousAtMost, row.after.previousAtMost);
  }
}

TEST(CriteriaPanelTest, SizeBoxReformatsAfterEachKey) {
  struct Row {
    const char* text;
    std::size_t caret;
    const char* formatted;
    std::size_t newCaret;
    const char* why;
  };
  // Digits are regrouped with commas behind a " KB" suffix, and the caret keeps its distance from
  // the end. For example, "5000 KB" with the caret at 4, which is 3 from the end, becomes "5,000
  // KB" with the caret at 5, still 3 from the end. In "1234567 KB" the caret at 0 is 10 from the
  // end, so it moves to 2 in the 12-character result.
  const Row rows[] = {
      {"5", 1, "5 KB", 1, "first digit in an empty box stays before KB"},
      {"50 KB", 2, "50 KB", 2, "typing on keeps the caret 3 from the end"},
      {"5000 KB", 4, "5,000 KB", 5, "thousands separator added, caret still before KB"},
      {"12,3456 KB", 7, "123,456 KB", 7, "separators redone"},
      {"1234567 KB", 0, "1,234,567 KB", 2, "caret at the start keeps its distance from the end"},
      {"0 KB", 1, " KB", 0, "zero shows no digits"},
      {"", 0, " KB", 1, "an empty box"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const EditedText edited = ReformatSizeBox(row.text, row.caret);
    EXPECT_EQ(edited.text, row.formatted);
    EXPECT_EQ(edited.caret, row.newCaret);
  }
}

TEST(CriteriaPanelTest, SpinStepsByAboutTenPercent) {
  struct Row {
    const char* text;
    bool up;
    const char* result;
    const char* why;
  };
  // In these rows, steps up round down, steps down round up, results of 1,000 or more are cut to
  // whole hundreds, and 0 is the floor.
  const Row rows[] = {
      {"", true, "1 KB", "from empty"},
      {"1 KB", true, "2 KB", "step 1.2"},
      {"10 KB", true, "12 KB", "12.1 rounds down"},
      {"10 KB", false, "8 KB", "7.9 rounds up"},
      {"1,000 KB", true, "1,100 KB", "1101 drops to hundreds"},
      {"1,100 KB", false, "989 KB", "below 1,000 stays exact"},
      {"0 KB", false, "0 KB", "never below 0"},
      {"5,000,000 KB", true, "5,500,000 KB", "large values"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(SpinSizeBox(row.text, row.up), row.result);
  }
}

TEST(CriteriaPanelTest, CriteriaFromBoxes) {
  CriteriaBoxes boxes;
  boxes.sizeOn = true;
  boxes.atLeast = "10 KB";
  boxes.atMost = "";
  boxes.phraseOn = true;
  boxes.orWord = "Word";
  const SearchCriteria criteria = CriteriaFromBoxes(boxes);
  EXPECT_TRUE(criteria.sizeOn && criteria.phraseOn && !criteria.dateOn);
  // "10 KB" becomes 10,240 bytes, and the empty maximum sets no bound.
  EXPECT_EQ(criteria.minBytes, kTenKb);
  EXPECT_EQ(criteria.maxBytes, std::nullopt);
  EXPECT_TRUE(criteria.include.IsSet());
  EXPECT_FALSE(criteria.exclude.IsSet());
  // The or-word is folded and wrapped in stars, so "Word" matches inside "a word here".
  EXPECT_TRUE(criteria.include.Matches("a word here"));
  // Date is off, so no lower date bound is set.
  EXPECT_FALSE(criteria.after.has_value());
  EXPECT_TRUE(criteria.AnyOn());
  // AnyOn is true when any of the three criteria is switched on; a default object has none on.
  EXPECT_FALSE(SearchCriteria{}.AnyOn());
}

}  // namespace
}  // namespace kavo::search
