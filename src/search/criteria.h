// What a found item must pass besides its name: the name test against the search pattern
// list, the phrase test, and the criteria of the panel below the search box ("Containing a
// phrase", "Size", "Date"), with the values that panel's boxes hold.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/progress.h"
#include "search/wildcard.h"

namespace kavo::search {

using PatternList = std::vector<CompiledPattern>;

// A ";"-separated list compiled pattern by pattern.
PatternList CompilePatterns(std::string_view list);

// Name test: the text before the first ">" of `name` (a record entry "name>value" or a bare
// name), folded to lower case, matches some pattern of the list.
bool IsSearchMatch(std::string_view name, const PatternList& patterns);

// A phrase box's pattern list: ";"-separated alternatives of "+"-separated parts. A text passes
// when every part of some alternative matches the whole text (parts carry their own "*").
class PhrasePatterns {
 public:
  PhrasePatterns() = default;  // never filled: no alternatives
  explicit PhrasePatterns(const std::vector<std::string>& alternatives);
  // The list a box stores: the plain expansion of its folded text, split at ";".
  static PhrasePatterns FromBox(std::string_view boxText);

  bool Empty() const { return alternatives_.empty(); }
  // The box holds something to look for: its first pattern has 2 characters or more (an
  // empty box expands to "*").
  bool IsSet() const { return firstPatternChars_ >= 2; }
  bool Matches(std::string_view text) const;

 private:
  std::vector<std::vector<CompiledPattern>> alternatives_;
  std::size_t firstPatternChars_ = 0;
};

// Phrase test over a pattern list in its text form ("*a*;*b*+*c*").
bool PhraseMatch(std::string_view text, std::string_view patternList);

// The criteria a search applies while its panel is open and one of them is on.
struct SearchCriteria {
  bool phraseOn = false;
  bool sizeOn = false;
  bool dateOn = false;
  PhrasePatterns include;  // "or word"
  PhrasePatterns exclude;  // "and excluding"
  // Both size bounds are excluded: a minimum of 10 KB rejects exactly 10,240 bytes.
  std::optional<std::uint64_t> minBytes;
  std::optional<std::uint64_t> maxBytes;
  // The item must be later than `after` and earlier than `before`. From the date boxes:
  // `after` is the start of the "between" day, `before` the start of the day after the "and"
  // day, so that both days count and two boxes holding today's date mean "changed today".
  std::optional<platform::FileTime> after;
  std::optional<platform::FileTime> before;

  bool AnyOn() const { return phraseOn || sizeOn || dateOn; }
};

// An item to test: a real file (logical path) or the 45-byte info line of an entry known from
// a disk image.
struct CriteriaItem {
  enum class Kind { kPath, kInfoLine };
  Kind kind = Kind::kPath;
  std::string_view text;

  static CriteriaItem Path(std::string_view path) { return {Kind::kPath, path}; }
  static CriteriaItem InfoLine(std::string_view line) { return {Kind::kInfoLine, line}; }
  // For callers that hold only the text: a path has ":" as its second character.
  static CriteriaItem FromText(std::string_view text);
};

// The phrase test reads files in pieces of this size; a phrase split across two pieces is
// not seen.
constexpr std::size_t kPhrasePieceBytes = 10000;

// True when the item fails an active criterion; the caller counts it as scanned but not
// shown. Size, then date, then the phrase. A real file whose status cannot be read fails an
// active size or date criterion. With the phrase criterion off a real file passes only when
// it exists (any file or folder has attributes here). `progress` is asked between pieces of
// a file; a stop request ends the test with a failure.
bool CriteriaReject(const SearchCriteria& criteria, const CriteriaItem& item,
                    const Progress* progress = nullptr);

// --- Values of the criteria panel -----------------------------------------------------------

enum class Criterion { kPhrase = 0, kSize = 1, kDate = 2 };

// The label heading (" Containing a phrase", " Size", " Date").
std::string_view CriterionHeading(Criterion criterion);
// The label caption: heading + "..." while off; heading (phrase) or heading + " is" while on.
std::string CriterionCaption(Criterion criterion, bool active);

// A date box's text read back: "DD/MM/YYYY" as the panel writes it (one-digit day and month
// accepted) or "YYYY-MM-DD". Nothing for any other text or a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseDateBox(std::string_view text);
std::string DateBoxText(std::chrono::year_month_day date);  // "DD/MM/YYYY"
std::chrono::year_month_day LocalToday();
// The long form for the date tooltip ("Wednesday, 25 December 2024" in the C locale), from
// the process's LC_TIME.
std::string LongDateText(std::chrono::year_month_day date);
// "Between " + long first date + " And " + long second date; a box that reads as no date
// shows its own text.
std::string DateRangeTooltip(std::string_view between, std::string_view andDate);
// The part of a date box text a click at `caret` selects: day, month or year (between the
// "/" around the caret; the year runs to the end), or the first 2 characters at the start.
struct TextSelection {
  std::size_t start = 0;
  std::size_t length = 0;
};
TextSelection DatePartAt(std::string_view text, std::size_t caret);

// A size box's number: "," removed, read up to the first character that is no part of a
// number ("1,024 KB" -> 1024); 0 for an empty box.
double SizeBoxNumber(std::string_view text);
// The bytes a size box stands for (number x 1024); nothing when it reads 0.
std::optional<std::uint64_t> SizeBoxBytes(std::string_view text);

// The two size boxes and the text each remembered when it last changed.
struct SizeBoxes {
  std::string atLeast;  // box 5
  std::string atMost;   // box 6
  std::string previousAtLeast;
  std::string previousAtMost;
};
// After a change of one box (`atMostChanged` tells which): keeps "at most" above "at least"
// by copying the changed text into the other box (or, when the changed box was 0 before,
// taking the "at least" text); a box reading 0 is emptied; the changed box remembers its text.
void ApplySizeBoxChange(SizeBoxes& boxes, bool atMostChanged);

// A size box after a key: its number formatted "##,###,###" + " KB", with the caret kept at
// the same distance from the end (a caret at the very end goes after the first character, so
// that typing into an empty box keeps the digits before " KB").
struct EditedText {
  std::string text;
  std::size_t caret = 0;
};
EditedText ReformatSizeBox(std::string_view text, std::size_t caret);
// A spin arrow on a size box: about 10 % up or down, whole, in hundreds above 1,000, never
// below 0; formatted "######,##0" + " KB".
std::string SpinSizeBox(std::string_view text, bool up);

// The criteria as the panel's boxes give them at the start of a search.
struct CriteriaBoxes {
  bool phraseOn = false;
  bool sizeOn = false;
  bool dateOn = false;
  std::string orWord;        // box 0
  std::string andExcluding;  // box 1
  std::string atLeast;       // box 5
  std::string atMost;        // box 6
  std::string between;       // box 10
  std::string andDate;       // box 11
};
SearchCriteria CriteriaFromBoxes(const CriteriaBoxes& boxes);

}  // namespace kavo::search
