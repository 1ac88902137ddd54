/*
 * Pins down the behaviour of the storage utility library through table-driven gtest cases: number
 * and duration text, path and archive-name helpers, the mapping of std::error_code onto the
 * program's error numbers, and the word table that UtilityCommand dispatches through. Every word
 * test drives UtilityCommand with a UtilityContext built on a ScriptedPrompter, so input and
 * message boxes are answered from scripted lists and recorded for checks. File tests add a
 * TempHome and a FakeItemList, create entries on the host side and hand the commands the logical
 * path. Handlers take three string arguments by reference, and the tests check both the returned
 * text and which arguments were rewritten.
 */
#include "storage/utility_command.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/drive_facts.h"
#include "storage/gen_run.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

// --- Numbers --------------------------------------------------------------------------------

struct NumberTextCase {
  double value;
  const char* expected;
  const char* why;
};

// NumberText writes fixed notation with at most 15 significant digits and no trailing zeros. It
// switches to an E exponent from 1E+15 upward and below 1E-04. For 100/60 = 1.6666…, rounding to
// 15 significant digits gives 1.66666666666667, and negative zero comes out as plain 0.
constexpr NumberTextCase kNumberTexts[] = {
    {1.5, "1.5", "a fraction keeps only its digits"},
    {2, "2", "a whole number has no point"},
    {0.25, "0.25", "the leading zero stays"},
    {-2.5, "-2.5", "sign in front"},
    {0, "0", "zero"},
    {-0.0, "0", "no negative zero"},
    {100.0 / 60, "1.66666666666667", "15 significant digits, rounded"},
    {1.0 / 3, "0.333333333333333", "15 significant digits below one"},
    {1234567.5, "1234567.5", "large integer part, short fraction"},
    {123456789012345, "123456789012345", "the widest number without exponent"},
    {1e15, "1E+15", "exponent from 1E+15 on"},
    {1.5e20, "1.5E+20", "mantissa without trailing zeros"},
    {0.0001, "0.0001", "still fixed point"},
    {0.00001, "1E-05", "exponent below 1E-04"},
};

// SCOPED_TRACE attaches the case's reason to any failure, so one loop still reports which row
// broke.
TEST(NumberTextTest, WritesNumbersAsTextsCarryThem) {
  for (const NumberTextCase& c : kNumberTexts) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(NumberText(c.value), c.expected);
  }
}

struct LeadingNumberCase {
  const char* text;
  double value;
  std::size_t length;
  const char* why;
};

// LeadingNumber accepts blanks, one sign, digits and at most one point, and reports in length how
// many characters it used, blanks included. It reads no exponent, so in 5d2 it stops at d after
// one character and leaves the letter free to act as a unit.
constexpr LeadingNumberCase kLeadingNumbers[] = {
    {"12abc", 12, 2, "stops at the first non-digit"},
    {"  -3.5x", -3.5, 6, "leading blanks count into the length"},
    {"+4", 4, 2, "plus sign"},
    {"1.2.3", 1.2, 3, "only one decimal point"},
    {".5h", 0.5, 2, "no digit before the point"},
    {"5d2", 5, 1, "no exponent: d is a unit letter"},
    {"1e3", 1, 1, "nor e"},
    {"abc", 0, 0, "no number"},
    {".", 0, 0, "a point alone is no number"},
    {"-", 0, 0, "a sign alone is no number"},
    {"", 0, 0, "empty"},
};

TEST(LeadingNumberTest, ReadsTheNumberATextBeginsWith) {
  for (const LeadingNumberCase& c : kLeadingNumbers) {
    SCOPED_TRACE(std::string(c.why) + " [" + c.text + "]");
    // Starting at 99 shows that the length is written even when no number is found, since those
    // rows expect 0.
    std::size_t length = 99;
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text, &length), c.value);
    EXPECT_EQ(length, c.length);
  }
}

// WholeNumber rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
// SmallWholeNumber clamps to the largest int, 2147483647.
TEST(LeadingNumberTest, WholeNumbersRoundHalvesToEven) {
  EXPECT_EQ(WholeNumber("2.5"), 2);
  EXPECT_EQ(WholeNumber("3.5"), 4);
  EXPECT_EQ(WholeNumber("-1.5"), -2);
  EXPECT_EQ(WholeNumber("99999999999999999999999"), 9200000000000000000LL);  // clamped
  EXPECT_EQ(SmallWholeNumber("99999999999"), 2147483647);
  EXPECT_EQ(SmallWholeNumber("-15"), -15);
}

// --- Durations ------------------------------------------------------------------------------

struct SecondsCase {
  long long seconds;
  const char* words;
  const char* why;
};

// SecondsToWords picks the largest unit not above the count: 60 for minutes, 3600 for hours, 86400
// for days and 31 × 86400 = 2678400 for months. It divides, writes the quotient with NumberText
// and adds s only when the unit is less than the count. So 90 becomes 90 / 60 = 1.5 Mins and 60 is
// exactly 1 Min, while 0 and -5 fall below every unit and stay in Sec.
constexpr SecondsCase kSecondsToWords[] = {
    {1, "1 Sec", "one unit: no s"},
    {59, "59 Secs", "last second value"},
    {0, "0 Sec", "s is added only when the unit is less than the seconds"},
    {60, "1 Min", "exactly one minute: no s"},
    {90, "1.5 Mins", "a fraction of a unit"},
    {100, "1.66666666666667 Mins", "a repeating fraction keeps 15 digits"},
    {3599, "59.9833333333333 Mins", "last minute value"},
    {3600, "1 Hr", "hours from 3600"},
    {7200, "2 Hrs", "plural hours"},
    {86400, "1 Day", "days from 86400"},
    {172800, "2 Days", "plural days"},
    {2678399, "30.9999884259259 Days", "days up to 31 days"},
    {2678400, "1 Month", "months of 31 days"},
    {5356800, "2 Months", "plural months"},
    {-5, "-5 Sec", "a negative count stays in seconds"},
};

TEST(SecondsToWordsTest, PicksTheUnitAndThePlural) {
  for (const SecondsCase& c : kSecondsToWords) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SecondsToWords(c.seconds), c.words) << c.seconds;
  }
}

struct WordsCase {
  const char* words;
  const char* seconds;
  const char* why;
};

// WordsToSeconds removes blanks, reads the leading number, then takes the letter right after it,
// in any case. The letters s, m, h and d multiply by 1, 60, 3600 and 86400, no letter counts as
// days, and any other letter gives 0. So 2 becomes 2 × 86400 = 172800, and half a second stays
// 0.5.
constexpr WordsCase kWordsToSeconds[] = {
    {"1.5h", "5400", "fraction of hours"},
    {"3 d", "259200", "blanks are removed first"},
    {"4w", "0", "an unknown unit counts nothing"},
    {"5m", "300", "minutes"},
    {"10S", "10", "the unit letter in any case"},
    {"2", "172800", "no unit: days"},
    {"5 minutes", "300", "only the first letter of the unit counts"},
    {"1 Hour", "3600", "a spelled-out unit"},
    {"1.50h", "5400", "the letter right after the number as typed"},
    {"0.5s", "0.5", "a fraction of a second stays a fraction"},
    {"-2m", "-120", "sign"},
    {"", "0", "empty: nothing"},
    {"h", "0", "a unit without a number"},
};

TEST(WordsToSecondsTest, ReadsNumberAndUnitLetter) {
  for (const WordsCase& c : kWordsToSeconds) {
    SCOPED_TRACE(std::string(c.why) + " [" + c.words + "]");
    EXPECT_EQ(WordsToSeconds(c.words), c.seconds);
  }
}

// Each value here is a whole number of its unit, so the words carry no rounded digits; 604800
// becomes 7 Days and reads back as 7 × 86400.
TEST(WordsToSecondsTest, RoundTripsTheWordsOfWholeUnits) {
  // The backup settings show a delay with SecondsToWords and read the edited text back.
  for (long long seconds : {1LL, 45LL, 60LL, 300LL, 3600LL, 7200LL, 86400LL, 604800LL}) {
    EXPECT_EQ(WordsToSeconds(SecondsToWords(seconds)), std::to_string(seconds)) << seconds;
  }
}

struct MinutesCase {
  long long seconds;
  const char* text;
  const char* why;
};

// MinutesSeconds divides by 60 for the minutes and pads both parts to two digits without carrying
// into hours, so 6000 gives 100:00. For -5 the minutes come out as 0 and the rest as -5, padded
// after its sign.
constexpr MinutesCase kMinutesSeconds[] = {
    {125, "02:05", "both parts padded"},
    {0, "00:00", "zero"},
    {59, "00:59", "under a minute"},
    {3599, "59:59", "under an hour"},
    {6000, "100:00", "minutes never wrap into hours"},
    {-5, "00:-05", "a negative rest keeps its sign, padded after it"},
};

TEST(MinutesSecondsTest, WritesMinutesAndSeconds) {
  for (const MinutesCase& c : kMinutesSeconds) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(MinutesSeconds(c.seconds), c.text);
  }
}

struct TermCase {
  const char* count;
  long long delay;
  const char* text;
  const char* why;
};

// BackupTermText says None when the count is 0 or empty. Otherwise it writes Copy for a count of 1
// and Copies for any other count, followed by the delay through SecondsToWords, so 90 seconds
// reads 1.5 Mins.
constexpr TermCase kBackupTerms[] = {
    {"2", 3600, " Term Backup: 2 Copies Updatable After 1 Hr", "plural copies"},
    {"1", 90, " Term Backup: 1 Copy Updatable After 1.5 Mins", "one copy"},
    {"10", 172800, " Term Backup: 10 Copies Updatable After 2 Days", "two digits"},
    {"0", 60, " Term Backup: None", "no copies"},
    {"", 60, " Term Backup: None", "an empty count is none"},
};

TEST(BackupTermTextTest, NamesCopiesAndDelay) {
  for (const TermCase& c : kBackupTerms) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(BackupTermText(c.count, c.delay), c.text);
  }
}

// --- Paths and names ------------------------------------------------------------------------

struct PathLikeCase {
  const char* text;
  bool pathLike;
  const char* lowered;
  const char* why;
};

// IsPathLike lowers its argument in place, non-ASCII letters included. It answers true for text
// with a slash or backslash, or text that is one of the program's place names. A place name must
// match whole: archive lacks the s of archives, and my lacks the rest of my computer.
constexpr PathLikeCase kPathLike[] = {
    {"C:\\Data", true, "c:\\data", "a drive path, lowered in place"},
    {"a/b", true, "a/b", "a slash"},
    {"\\\\server", true, "\\\\server", "a backslash"},
    {"My Computer", true, "my computer", "the program's own place names"},
    {"Desktop", true, "desktop", "des..."},
    {"WL", true, "wl", "watch list"},
    {"Archives", true, "archives", "images"},
    {"archive", false, "archive", "one letter short of the place name"},
    {"my", false, "my", "'my' needs the blank after it"},
    {"Notes", false, "notes", "an ordinary word"},
    {"ÄRGER", false, "ärger", "non-ASCII letters are lowered too"},
};

TEST(IsPathLikeTest, TellsPathsFromWordsAndLowersTheText) {
  for (const PathLikeCase& c : kPathLike) {
    SCOPED_TRACE(c.why);
    // A copy is needed because IsPathLike takes a mutable reference and rewrites it.
    std::string text = c.text;
    EXPECT_EQ(IsPathLike(text), c.pathLike);
    EXPECT_EQ(text, c.lowered);
  }
}

// ShortPathForm keeps at most the first 200 characters and then drops trailing blanks, so a short
// path only loses the blanks at its end.
TEST(ShortPathFormTest, CutsAtTwoHundredCharactersAndDropsTrailingBlanks) {
  EXPECT_EQ(ShortPathForm("C:\\a b  "), "C:\\a b");
  EXPECT_EQ(ShortPathForm("C:\\x"), "C:\\x");
  EXPECT_EQ(ShortPathForm(std::string(250, 'a')), std::string(200, 'a'));
  // Characters, not bytes: 200 two-byte letters stay whole.
  std::string wide;
  for (int i = 0; i < 210; ++i) wide += "é";
  // Each é is two bytes in UTF-8, so 210 letters are 420 bytes and the first 200 characters end at
  // byte 400.
  EXPECT_EQ(ShortPathForm(wide), wide.substr(0, 400));
  // Blanks inside the first 200 characters become trailing after the cut.
  EXPECT_EQ(ShortPathForm(std::string(198, 'a') + "   b"), std::string(198, 'a'));
}

// TextBeforeNul keeps everything up to the first NUL byte and the whole text when there is none; a
// NUL at the start leaves nothing.
TEST(TextBeforeNulTest, StopsAtTheFirstNul) {
  // The explicit length keeps the NULs inside the std::string, which a plain literal would cut off
  // at the first one.
  EXPECT_EQ(TextBeforeNul(std::string("ab\0cd\0", 6)), "ab");
  EXPECT_EQ(TextBeforeNul("abc"), "abc");
  EXPECT_EQ(TextBeforeNul(std::string("\0x", 2)), "");
}

struct ArchivePathCase {
  const char* path;
  const char* result;
  const char* inside;  // what the second argument holds afterwards (it starts as "old")
  const char* why;
};

// After the nine-character prefix Archives\, SplitArchivePath returns up to five characters with
// the third turned into a blank, so HD\C: gives HD C:. Whatever is left after those five goes into
// the second argument with Archives in front, so \a\b becomes Archives\a\b. With nothing left, the
// second argument is not touched, and fewer than three characters give an empty result.
constexpr ArchivePathCase kArchivePaths[] = {
    {"Archives\\HD\\C:\\a\\b", "HD C:", "Archives\\a\\b", "image name and the path inside"},
    {"Archives\\RM\\E:\\", "RM E:", "Archives\\", "the root of an image"},
    {"Archives\\HD\\C:", "HD C:", "old", "no path inside: the second argument stays"},
    {"Archives\\HDx", "HD ", "old", "three characters: the third becomes a blank"},
    {"Archives\\HD", "", "old", "two characters are too short"},
    {"Archives\\", "", "old", "nothing after the prefix"},
    {"Archives", "", "old", "shorter than the prefix"},
};

TEST(SplitArchivePathTest, SplitsImageNameAndInsidePath) {
  for (const ArchivePathCase& c : kArchivePaths) {
    SCOPED_TRACE(c.why);
    // Starting from old lets each row see whether the function wrote the second argument.
    std::string inside = "old";
    EXPECT_EQ(SplitArchivePath(c.path, inside), c.result);
    EXPECT_EQ(inside, c.inside);
  }
}

struct RootCase {
  const char* text;
  const char* result;
  const char* why;
};

// AddRootSeparator appends a backslash only to text that is one character followed by a colon. é
// is two bytes but one character, so it counts, while ab: and a bare c stay as they are.
constexpr RootCase kRoots[] = {
    {"c:", "c:\\", "a bare drive gets its root separator"},
    {"C:\\x", "C:\\x", "a path stays"},
    {"C:\\", "C:\\", "a root stays"},
    {"", "", "empty"},
    {"c", "c", "no colon"},
    {"ab:", "ab:", "two characters before the colon"},
    {"é:", "é:\\", "any one character before the colon"},
};

TEST(AddRootSeparatorTest, CompletesBareDrives) {
  for (const RootCase& c : kRoots) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(AddRootSeparator(c.text), c.result);
  }
}

// --- Errors ---------------------------------------------------------------------------------

TEST(ErrorDescriptionTest, MapsPlatformFailuresOntoTheProgramsNumbers) {
  // Each row pairs a generic error condition with the program's number and the words for that
  // number.
  struct Row {
    std::errc errc;
    int number;
    const char* text;
  };
  const Row rows[] = {
      {std::errc::no_such_file_or_directory, 53, "File not found"},
      {std::errc::permission_denied, 70, "Permission denied"},
      {std::errc::operation_not_permitted, 70, "Permission denied"},
      {std::errc::file_exists, 58, "File already exists"},
      {std::errc::no_space_on_device, 61, "Disk full"},
      {std::errc::timed_out, 71, "Disk not ready"},
      {std::errc::cross_device_link, 74, "Can't rename with different drive"},
  };
  for (const Row& row : rows) {
    // make_error_code gives codes in the generic category, and each is checked both through its
    // number and directly.
    const std::error_code ec = std::make_error_code(row.errc);
    SCOPED_TRACE(ec.message());
    EXPECT_EQ(ErrorNumber(ec), row.number);
    EXPECT_EQ(ErrorDescription(row.number), row.text);
    EXPECT_EQ(ErrorDescription(ec), row.text);
  }
}

TEST(ErrorDescriptionTest, UnnamedFailuresStillSaySomething) {
  // An empty error code maps to 0 and to no words, and a number without words of its own is
  // written as Error followed by the number.
  EXPECT_EQ(ErrorNumber({}), 0);
  EXPECT_EQ(ErrorDescription(std::error_code()), "");
  EXPECT_EQ(ErrorDescription(999), "Error 999");
  // A failure without a number of its own travels as a general access error, but the person
  // reads the system's own words.
  const std::error_code isDir = std::make_error_code(std::errc::is_a_directory);
  EXPECT_EQ(ErrorNumber(isDir), 75);
  EXPECT_EQ(ErrorDescription(isDir), isDir.message());
}

// --- The word table -------------------------------------------------------------------------

class UtilityWordsTest : public ::testing::Test {
 protected:
  // prompter_ is declared before context_ because members are built in declaration order and
  // context_ is constructed from it.
  ScriptedPrompter prompter_;
  UtilityContext context_{prompter_};

  // The arguments are passed by reference so the tests can check which ones a handler rewrote.
  std::string Run(std::string_view word, std::string& a1, std::string& a2, std::string& a3) {
    return UtilityCommand(context_, word, a1, a2, a3);
  }
};

TEST_F(UtilityWordsTest, DispatchesWordsToTheirFunctions) {
  struct Row {
    const char* word;
    const char* a1;
    const char* a2;
    const char* a3;
    const char* result;
    const char* a1After;
    const char* a2After;
  };
  // A name with kLockSuffix appended; the K word gives the name back without it and leaves a name
  // without the suffix as it is.
  const std::string locked = "Files" + std::string(kLockSuffix);
  // Each row gives the word, its three arguments, the expected result, and what the first two
  // arguments hold afterwards. ispath answers a blank for true and empty for false while lowering
  // its argument. shpt and ArP also write their result or inside path into the second argument.
  // Unknown words, including a known word in the wrong case, give empty and leave every argument
  // alone.
  const Row rows[] = {
      {"ispath", "C:\\Data", "", "", " ", "c:\\data", ""},
      {"ispath", "Notes", "", "", "", "notes", ""},
      {"s2h", "90", "", "", "1.5 Mins", "90", ""},
      {"h2s", "3 d", "", "", "259200", "3 d", ""},
      {"Time", "125", "", "", "02:05", "125", ""},
      {"bkt", "1", "60", "", " Term Backup: 1 Copy Updatable After 1 Min", "1", "60"},
      {"shpt", "C:\\a  ", "buffer", "", "C:\\a", "C:\\a  ", "C:\\a"},
      {"ArP", "Archives\\HD\\C:\\a", "", "", "HD C:", "Archives\\HD\\C:\\a", "Archives\\a"},
      {":\\", "d:", "", "", "d:\\", "d:", ""},
      {"K", locked.c_str(), "", "", "Files", locked.c_str(), ""},
      {"K", "Files", "", "", "Files", "Files", ""},
      {"DrvTyp", "no drive", "", "", "0", "no drive", ""},
      {"ARC", "Text", "", "", "Text", "Text", ""},
      {"ArK", "Archives\\HD\\C:", "", "", "Archives\\HD\\C:", "Archives\\HD\\C:", ""},
      {"Win", "", "", "", "", "", ""},
      {"S2H", "90", "x", "y", "", "90", "x"},  // words are case-sensitive
      {"no-such-word", "a", "b", "c", "", "a", "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.word) + " [" + row.a1 + "]");
    std::string a1 = row.a1;
    std::string a2 = row.a2;
    std::string a3 = row.a3;
    EXPECT_EQ(Run(row.word, a1, a2, a3), row.result);
    EXPECT_EQ(a1, row.a1After);
    EXPECT_EQ(a2, row.a2After);
    EXPECT_EQ(a3, row.a3);  // no word of this library writes its third argument
  }
}

// Gsz returns its first argument cut at the first NUL; the length 12 keeps garbage inside the
// string, so the cut is visible.
TEST_F(UtilityWordsTest, GszCutsArgumentsWithEmbeddedNul) {
  std::string a1("name\0garbage", 12);
  std::string a2;
  std::string a3;
  EXPECT_EQ(Run("Gsz", a1, a2, a3), "name");
}

// Register adds a handler under a word to the table UtilityCommand looks words up in. Registering
// the same word again replaces the handler, and the library's own words stay beside it.
TEST_F(UtilityWordsTest, OtherPartsRegisterWordsAndMayReplaceThem) {
  UtilityCommands().Register("test.echo",
                             [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
                               a2 = a1;  // a handler may change its arguments
                               return "echo " + a1;
                             });
  std::string a1 = "x";
  std::string a2;
  std::string a3;
  EXPECT_EQ(Run("test.echo", a1, a2, a3), "echo x");
  EXPECT_EQ(a2, "x");

  UtilityCommands().Register("test.echo", [](UtilityContext&, std::string&, std::string&,
                                             std::string&) { return std::string("replaced"); });
  EXPECT_EQ(Run("test.echo", a1, a2, a3), "replaced");
  // The library's own words are still there after others registered theirs.
  a1 = "60";
  EXPECT_EQ(Run("s2h", a1, a2, a3), "1 Min");
}

// The handler calls UtilityCommand again on the same context while its own dispatch is still
// running, and the inner s2h turns 120 seconds into 2 Mins inside the brackets.
TEST_F(UtilityWordsTest, AHandlerMayDispatchAgainWhileItRuns) {
  UtilityCommands().Register("test.nested", [](UtilityContext& context, std::string& a1,
                                               std::string& a2, std::string& a3) {
    return "[" + UtilityCommand(context, "s2h", a1, a2, a3) + "]";
  });
  std::string a1 = "120";
  std::string a2;
  std::string a3;
  EXPECT_EQ(Run("test.nested", a1, a2, a3), "[2 Mins]");
}

// Sleep gets a long wait and a between callback that asks to stop on its first call. The test only
// finishes quickly if Sleep calls it while waiting and returns once it answers true.
TEST_F(UtilityWordsTest, SleepLetsTheCallerRunAndStop) {
  int calls = 0;
  context_.between = [&calls] {
    ++calls;
    return true;  // stop at once: a long wait must not keep a closing window waiting
  };
  std::string a1 = "600000";
  std::string a2;
  std::string a3;
  EXPECT_EQ(Run("Sleep", a1, a2, a3), "");
  EXPECT_GE(calls, 1);
}

TEST_F(UtilityWordsTest, PrSetsThePriorityOfTheCallingThread) {
  // On Linux, getpriority with PRIO_PROCESS and a thread id reads that one thread's nice value,
  // and 19 is the highest nice value, so nothing would be left to lower.
  if (getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >= 19) {
    GTEST_SKIP() << "already at the lowest priority: nothing to lower";
  }
  // On a thread of its own: an idle priority cannot be undone without privileges.
  int before = 0;
  int after = 0;
  // The priority is changed on a worker thread so the test thread keeps its own.
  std::thread worker([&] {
    before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::string priorityClass = "64";  // idle class, idle thread: as the image search asks
    std::string threadPriority = "-15";
    std::string a3;
    EXPECT_EQ(Run("pr", priorityClass, threadPriority, a3), "");
    after = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  });
  worker.join();
  EXPECT_GT(after, before);  // a higher nice value: the thread yields to others
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);  // ours untouched
}

// ASK hands the prompter the question, title and initial text from its three arguments and calls
// focusPreview before and after the box; a cancelled box gives empty. ASK1 asks the same way
// without touching the preview.
TEST_F(UtilityWordsTest, AskShowsAnInputBoxAndFocusesThePreviewAroundIt) {
  int focusCalls = 0;
  context_.focusPreview = [&focusCalls] { ++focusCalls; };
  // The boxes take one scripted input each, in order, and nullopt makes the second box count as
  // cancelled.
  prompter_.inputs = {std::string("typed"), std::nullopt, std::string("again")};
  std::string a1 = "Name?";
  std::string a2 = "Title";
  std::string a3 = "default";
  std::string ignored;

  EXPECT_EQ(Run("ASK", a1, a2, a3), "typed");
  EXPECT_EQ(focusCalls, 2);  // before and after the box
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].prompt, "Name?");
  EXPECT_EQ(prompter_.asked[0].title, "Title");
  EXPECT_EQ(prompter_.asked[0].initial, "default");
  EXPECT_FALSE(prompter_.asked[0].secret);

  EXPECT_EQ(Run("ASK", a1, a2, a3), "");  // cancelled
  EXPECT_EQ(focusCalls, 4);

  EXPECT_EQ(Run("ASK1", a1, a2, a3), "again");
  EXPECT_EQ(focusCalls, 4);  // ASK1 leaves the preview alone
  EXPECT_EQ(prompter_.asked.size(), 3u);
}

// --- Damaged items and deleting listed files --------------------------------------------------

class FakeItemList final : public ItemListSink {
 public:
  // FakeItemList records each call from the code under test. ItemCount adds listedBefore to the
  // items added so far, as if the list already held some rows.
  std::size_t listedBefore = 0;
  std::vector<DamagedItem> added;
  std::vector<std::string> statuses;
  std::vector<std::string> removed;

  void AddDamagedItem(const DamagedItem& item) override { added.push_back(item); }
  std::size_t ItemCount() const override { return listedBefore + added.size(); }
  void ShowCorruptCount(std::string_view text) override { statuses.emplace_back(text); }
  void RemoveItem(std::string_view key) override { removed.emplace_back(key); }
};

// zer takes a folder, a file name and an error number. It lists the file under the key folder plus
// name, with the last three characters of the name as icon key, and then shows the new item count.
// Number 53 is described as Corrupted file and other numbers by their own words. With three rows
// listed before, the counts read 3 + 1 = 4 and 3 + 2 = 5.
TEST_F(UtilityWordsTest, ZerListsDamagedItemsAndCountsThem) {
  FakeItemList list;
  list.listedBefore = 3;
  context_.items = &list;
  std::string folder = "C:\\Data\\";
  std::string name = "report.docx";
  std::string notFound = "53";
  std::string denied = "70";
  EXPECT_EQ(Run("zer", folder, name, notFound), "");
  std::string second = "é.ab";
  EXPECT_EQ(Run("zer", folder, second, denied), "");

  ASSERT_EQ(list.added.size(), 2u);
  EXPECT_EQ(list.added[0].key, "C:\\Data\\report.docx");
  EXPECT_EQ(list.added[0].name, "report.docx");
  EXPECT_EQ(list.added[0].iconKey, "ocx");
  EXPECT_EQ(list.added[0].folder, "C:\\Data\\");
  EXPECT_EQ(list.added[0].description, "Corrupted file");  // listed, yet it cannot be opened
  EXPECT_EQ(list.added[1].iconKey, ".ab");                 // characters, not bytes
  EXPECT_EQ(list.added[1].description, "Permission denied");
  EXPECT_EQ(list.statuses,
            (std::vector<std::string>{"4 Corrupt file(s) found", "5 Corrupt file(s) found"}));
}

// With no item list in the context, zer adds nothing and shows no message box.
TEST_F(UtilityWordsTest, ZerWithoutAnItemListDoesNothing) {
  std::string folder = "C:\\";
  std::string name = "a";
  std::string number = "53";
  EXPECT_EQ(Run("zer", folder, name, number), "");
  EXPECT_TRUE(prompter_.shown.empty());
}

class FileWordsTest : public UtilityWordsTest {
 protected:
  // Path gives the backslash name the commands are handed under home_.Logical(), while HostExists
  // looks at the same entry under home_.HostPath().
  TempHome home_;
  FakeItemList list_;

  // SetUp points the context at list_ before each test, so the deleting word can unlist its items.
  void SetUp() override { context_.items = &list_; }
  std::string Path(const std::string& name) const { return home_.Logical() + "\\" + name; }
  bool HostExists(const std::string& name) const {
    return fs::exists(fs::path(home_.HostPath()) / name);
  }
};

TEST_F(FileWordsTest, DeleteRemovesTheFileAndItsItem) {
  home_.WriteHostFile("a.txt", "x");
  home_.WriteHostFile("ro.txt", "x");
  // Mode 0444 makes the file read-only for everyone, so the delete has to work on read-only files
  // too.
  chmod((home_.HostPath() + "/ro.txt").c_str(), 0444);
  // The key is the argument as given; the file is the argument fixed ("/</" mark cut off).
  for (const std::string& key : {Path("a.txt") + "/</2", Path("ro.txt")}) {
    SCOPED_TRACE(key);
    std::string a1 = key;
    std::string a2;
    std::string a3;
    EXPECT_EQ(Run("-FiL", a1, a2, a3), "");
    ASSERT_FALSE(list_.removed.empty());
    EXPECT_EQ(list_.removed.back(), key);
  }
  EXPECT_FALSE(HostExists("a.txt"));
  EXPECT_FALSE(HostExists("ro.txt"));  // read-only or not
}

// A missing file is reported as File not found yet still unlisted. A folder gives some error,
// stays on disk and keeps its item, so removed still holds only the missing file's key.
TEST_F(FileWordsTest, DeleteFailuresAreDescribed) {
  std::string missing = Path("missing.txt");
  std::string a2;
  std::string a3;
  EXPECT_EQ(Run("-FiL", missing, a2, a3), "File not found");
  EXPECT_EQ(list_.removed, std::vector<std::string>{missing});  // gone is gone: unlisted

  fs::create_directory(fs::path(home_.HostPath()) / "dir");
  std::string folder = Path("dir");
  const std::string error = Run("-FiL", folder, a2, a3);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(HostExists("dir"));
  EXPECT_EQ(list_.removed.size(), 1u);  // still there: still listed
}

// MDrv mounts the folder in its second argument as the drive letter in its first and answers 1 on
// success. With no folder it unmounts instead, answering 0 once nothing is mounted, and a
// non-letter or empty first argument also gives 0. DrvTyp shows the drive appearing and
// disappearing.
TEST_F(FileWordsTest, MDrvMountsAndUnmountsAFolderAsADrive) {
  // The search runs downward from Z for a letter whose root has drive kind 0 and stops above D.
  char letter = 'Z';
  while (letter > 'D' && platform::DriveKindValue(std::string(1, letter) + ":\\") != 0) --letter;
  ASSERT_GT(letter, 'D') << "no free drive letter";
  fs::create_directory(fs::path(home_.HostPath()) / "mounted");
  std::string drive(1, letter);
  std::string folder = Path("mounted");
  std::string none;
  std::string a3;
  std::string root = drive + ":\\";

  EXPECT_EQ(Run("MDrv", drive, folder, a3), "1");
  EXPECT_NE(Run("DrvTyp", root, none, a3), "0");
  EXPECT_EQ(Run("MDrv", drive, none, a3), "1");  // no folder: unmount
  EXPECT_EQ(Run("DrvTyp", root, none, a3), "0");
  EXPECT_EQ(Run("MDrv", drive, none, a3), "0");  // nothing left to unmount

  std::string badLetter = "1";
  EXPECT_EQ(Run("MDrv", badLetter, folder, a3), "0");
  std::string empty;
  EXPECT_EQ(Run("MDrv", empty, folder, a3), "0");
}

// f1/f2: what is at "x" and at "x.temp" before, the answer, and what is where afterwards.
enum class Entry { kNone, kFile, kFolder };

// Each row gives which word runs, what stands at x and at x.temp beforehand, the scripted answer,
// and whether a question is expected. It also gives the result and what stands at both places
// afterwards.
struct MakeRoomCase {
  const char* why;
  const char* word;
  Entry existing;
  Entry parked;
  MsgAnswer answer;
  bool asked;
  const char* result;  // "{path}" stands for the path
  Entry existingAfter;
  Entry parkedAfter;
  const char* question;
};

constexpr const char* kFileQuestion = "Do you want to overwrite the existing file?";
constexpr const char* kFolderQuestion = "Do you want to overwrite the existing folder?";

// f1 acts only on a file and f2 only on a folder at the path, and anything else passes without a
// question. On yes the old entry moves to the name with .temp appended, replacing a parked file. A
// parked folder is kept instead, and the result is File already exists. On no the entry stays and
// the path is returned.
constexpr MakeRoomCase kMakeRoom[] = {
    {"nothing there", "f1", Entry::kNone, Entry::kNone, MsgAnswer::kYes, false, "", Entry::kNone,
     Entry::kNone, ""},
    {"a folder is no file", "f1", Entry::kFolder, Entry::kNone, MsgAnswer::kYes, false, "",
     Entry::kFolder, Entry::kNone, ""},
    {"a file is no folder", "f2", Entry::kFile, Entry::kNone, MsgAnswer::kYes, false, "",
     Entry::kFile, Entry::kNone, ""},
    {"yes parks the file", "f1", Entry::kFile, Entry::kNone, MsgAnswer::kYes, true, "",
     Entry::kNone, Entry::kFile, kFileQuestion},
    {"no keeps it and returns the path", "f1", Entry::kFile, Entry::kNone, MsgAnswer::kNo, true,
     "{path}", Entry::kFile, Entry::kNone, kFileQuestion},
    {"a stale parked file makes way", "f1", Entry::kFile, Entry::kFile, MsgAnswer::kYes, true, "",
     Entry::kNone, Entry::kFile, kFileQuestion},
    {"yes parks the folder", "f2", Entry::kFolder, Entry::kNone, MsgAnswer::kYes, true, "",
     Entry::kNone, Entry::kFolder, kFolderQuestion},
    {"no keeps the folder", "f2", Entry::kFolder, Entry::kNone, MsgAnswer::kNo, true, "{path}",
     Entry::kFolder, Entry::kNone, kFolderQuestion},
    {"a parked folder is never deleted", "f2", Entry::kFolder, Entry::kFolder, MsgAnswer::kYes,
     true, "File already exists", Entry::kFolder, Entry::kFolder, kFolderQuestion},
};

class MakeRoomTest : public FileWordsTest, public ::testing::WithParamInterface<MakeRoomCase> {
 protected:
  // A folder is made by writing inside.txt into it, so the checks can tell that the folder moved
  // or stayed with its content.
  void Make(const std::string& name, Entry entry) {
    if (entry == Entry::kFile) home_.WriteHostFile(name, "old " + name);
    if (entry == Entry::kFolder) home_.WriteHostFile(name + "/inside.txt", "kept");
  }
  Entry Found(const std::string& name) const {
    const fs::path path = fs::path(home_.HostPath()) / name;
    if (!fs::exists(path)) return Entry::kNone;
    return fs::is_directory(path) ? Entry::kFolder : Entry::kFile;
  }
};

TEST_P(MakeRoomTest, AsksAndParksTheOldEntry) {
  const MakeRoomCase& c = GetParam();
  Make("x", c.existing);
  Make("x.temp", c.parked);
  // One answer covers the one possible question, and rows that ask nothing leave it unused.
  prompter_.answers = {c.answer};
  std::string path = Path("x");
  std::string a2;
  std::string a3;

  const std::string result = Run(c.word, path, a2, a3);

  // The placeholder {path} is replaced with the full path, which depends on the temporary home and
  // so cannot sit in the constant table.
  EXPECT_EQ(result, std::string(c.result) == "{path}" ? Path("x") : c.result);
  EXPECT_EQ(Found("x"), c.existingAfter);
  EXPECT_EQ(Found("x.temp"), c.parkedAfter);
  ASSERT_EQ(prompter_.shown.size(), c.asked ? 1u : 0u);
  if (c.asked) {
    EXPECT_EQ(prompter_.shown[0].text, c.question);
    EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kYesNo);
  }
  // When the old file was moved, x.temp must hold old x rather than old x.temp, which shows the
  // stale parked file was replaced.
  if (c.existing == Entry::kFile && c.existingAfter == Entry::kNone) {
    EXPECT_EQ(home_.ReadHostFile("x.temp"), "old x");  // the parked file is the old one
  }
  if (c.existingAfter == Entry::kFolder || c.parkedAfter == Entry::kFolder) {
    EXPECT_EQ(home_.ReadHostFile((c.existingAfter == Entry::kFolder ? "x" : "x.temp") +
                                 std::string("/inside.txt")),
              "kept");
  }
}

// Each case is named from its why text with every non-alphanumeric character turned into an
// underscore, since gtest parameter names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MakeRoomTest, ::testing::ValuesIn(kMakeRoom),
                         [](const ::testing::TestParamInfo<MakeRoomCase>& info) {
                           std::string name = info.param.why;
                           for (char& ch : name) {
                             // isalnum needs a value that fits an unsigned char, and passing a
                             // negative char, as a UTF-8 byte can be, is undefined.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kavo
