/*
 * Tests found items against the criteria panel and turns that panel's box texts into values and
 * back. CriteriaFromBoxes builds a SearchCriteria once from the boxes: phrase patterns from folded
 * box text, size bounds in bytes, and dates as local day starts. CriteriaReject then checks each
 * item, in order, against size, date and phrase. Facts come either from the file system or from
 * the fixed columns of an info line. The phrase test reads a real file piece by piece through
 * PieceReader and folds each piece before matching. The rest parses, formats and edits the date
 * and size boxes as the person types or spins them.
 */
#include "search/criteria.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>

#include "platform/enumerate.h"
#include "search/image_layout.h"
#include "search/search_patterns.h"
#include "storage/record_lines.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo::search {

namespace {

// The pieces are copied into owned strings, so the result does not depend on `text` staying alive.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
  const std::vector<std::string_view> pieces = record_lines::Split(text, separator);
  return {pieces.begin(), pieces.end()};
}

// --- The item's size, date and attributes -------------------------------------------------

struct ItemFacts {
  std::optional<std::uint64_t> size;
  std::optional<platform::FileTime> modified;
  std::uint32_t attributes = 0;  // 0: no such entry (or an info line)
};

// Skips leading spaces, then reads decimal digits up to the first non-digit: "  1234 ..." gives
// 1234. Text with no digits, or only spaces, gives 0.
std::uint64_t LeadingDigits(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  std::uint64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
  }
  return value;
}

// For an info line, the size is the line's leading number and the date comes from its fixed date
// columns when the line is long enough; attributes stay 0. For a path, a failed Status leaves
// every fact empty.
ItemFacts FactsOf(const CriteriaItem& item) {
  ItemFacts facts;
  if (item.kind == CriteriaItem::Kind::kInfoLine) {
    facts.size = LeadingDigits(item.text);
    if (item.text.size() >= image_layout::kDateColumn + image_layout::kDateChars) {
      facts.modified = platform::ParseLocalDateTime(
          item.text.substr(image_layout::kDateColumn, image_layout::kDateChars));
    }
    return facts;
  }
  std::error_code ec;
  if (const std::optional<platform::FileStatus> status = platform::Status(item.text, ec)) {
    facts.size = status->size;
    facts.modified = status->modified;
    facts.attributes = status->attributes;
  }
  return facts;
}

// A missing size fails. Both bounds are exclusive: with minBytes 10240, a size of 10240 fails
// because 10240 <= 10240.
bool FailsSize(const SearchCriteria& criteria, const ItemFacts& facts) {
  if (!facts.size) return true;
  return (criteria.minBytes && *facts.size <= *criteria.minBytes) ||
         (criteria.maxBytes && *facts.size >= *criteria.maxBytes);
}

// A missing date fails. Equal to either bound also fails.
bool FailsDate(const SearchCriteria& criteria, const ItemFacts& facts) {
  if (!facts.modified) return true;
  return (criteria.after && *facts.modified <= *criteria.after) ||
         (criteria.before && *facts.modified >= *criteria.before);
}

// --- The phrase test over a file's pieces ---------------------------------------------------

// Hands out a file's pieces in order. A file of 0 bytes, a file that cannot be read and an
// info line give one empty piece; a read that fails midway ends the file with an empty piece.
class PieceReader {
 public:
  // An info line, a failed open or a failed size query leaves the file closed or its size 0. Next
  // then yields a single empty piece marked last.
  explicit PieceReader(const CriteriaItem& item) {
    if (item.kind != CriteriaItem::Kind::kPath) return;
    std::error_code ec;
    file_ = platform::File::Open(item.text, platform::OpenMode::kRead, ec);
    if (ec) return;
    size_ = file_.Size(ec).value_or(0);
  }

  // False once the last piece was given.
  bool Next(std::string& piece, bool& last) {
    if (done_) return false;
    piece.clear();
    last = true;
    // Pieces are at most kPhrasePieceBytes long: a 25,000-byte file gives 10,000, 10,000 and
    // 5,000. The last piece is the one that brings offset_ to size_. A read error empties the
    // piece and ends the file.
    if (file_.IsOpen() && offset_ < size_) {
      piece.resize(std::min<std::uint64_t>(kPhrasePieceBytes, size_ - offset_));
      std::error_code ec;
      const std::size_t got = file_.ReadAt(offset_, std::span<char>(piece), ec);
      piece.resize(ec ? 0 : got);
      offset_ += got;
      last = ec || got == 0 || offset_ >= size_;
    }
    // Remembering `last` makes the call after the final piece return false, which ends the
    // caller's loop.
    done_ = last;
    return true;
  }

 private:
  platform::File file_;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  bool done_ = false;
};

// Once found, a file stays found; an exclude hit in any piece fails it at once. With an
// exclude list the verdict waits for the last piece, without one it comes with the first hit.
bool PassesPhrase(const SearchCriteria& criteria, const CriteriaItem& item,
                  const Progress* progress) {
  // An empty include list (never filled) counts every piece as found. Without an exclude list, a
  // hit in piece 1 returns at once. With one, every piece is read so an exclusion anywhere can
  // still fail the file.
  PieceReader reader(item);
  std::string piece;
  bool last = false;
  bool found = false;
  const bool excluding = criteria.exclude.IsSet();
  while (reader.Next(piece, last)) {
    // Folding copes with a character cut at the piece's end: its bytes stay as they are.
    const std::string folded = text::Fold(piece);
    if (criteria.include.Empty() || criteria.include.Matches(folded)) found = true;
    if (excluding && criteria.exclude.Matches(folded)) return false;
    if (found && (last || !excluding)) return true;
    // Returning false here makes CriteriaReject reject the item.
    if (progress && progress->Yield()) return false;  // stopping: the item is not confirmed
  }
  return false;
}

// --- Box texts --------------------------------------------------------------------------

std::optional<unsigned> Digits(std::string_view text, std::size_t minCount, std::size_t maxCount) {
  // The length must fall within [minCount, maxCount] and every character must be a digit. For (1,
  // 2), "7" gives 7, while "" and "123" give nothing, and so does any sign or space.
  if (text.size() < minCount || text.size() > maxCount) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// ok() rejects days the calendar lacks, such as 31/02, and months such as 13.
std::optional<std::chrono::year_month_day> MakeDate(std::optional<unsigned> year,
                                                    std::optional<unsigned> month,
                                                    std::optional<unsigned> day) {
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                         std::chrono::month(*month), std::chrono::day(*day)};
  if (!date.ok()) return std::nullopt;
  return date;
}

// The date goes through text so that ParseLocalDateTime does the local-time conversion: 2024-03-05
// becomes "2024-03-05 00:00:00".
std::optional<platform::FileTime> StartOfLocalDay(std::chrono::year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u 00:00:00", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return platform::ParseLocalDateTime(text);
}

// VB-style "##,###,###" (`zeroDigit` false: 0 shows as nothing) or "######,##0".
std::string GroupedNumber(double value, bool zeroDigit) {
  // Rounds with llround (halves away from zero), then inserts commas every three digits from the
  // right. 1234567: a comma at 4 gives "1234,567", then one at 1 gives "1,234,567". Going
  // leftwards keeps the later insert positions valid.
  const long long whole = std::llround(value);
  if (whole == 0) return zeroDigit ? "0" : "";
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return whole < 0 ? "-" + digits : digits;
}

constexpr std::string_view kKbSuffix = " KB";

}  // namespace

// --- Name and phrase tests ----------------------------------------------------------------

PatternList CompilePatterns(std::string_view list) {
  PatternList patterns;
  for (const std::string& pattern : SplitPatterns(list)) patterns.emplace_back(pattern);
  return patterns;
}

// With no '>', the whole name is the field. An empty pattern list matches nothing.
bool IsSearchMatch(std::string_view name, const PatternList& patterns) {
  const auto anyMatches = [&](std::string_view folded) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const CompiledPattern& pattern) { return pattern.Matches(folded); });
  };
  const std::string_view field = name.substr(0, name.find('>'));
  // Most names are short and ASCII: folded on the stack, as a full scan tests every name.
  constexpr std::size_t kStackNameBytes = 256;
  std::array<char, kStackNameBytes> buffer;
  // The fast path lowercases only A-Z into a stack buffer, which avoids an allocation. Longer
  // names, or any byte with the high bit set, go through text::Fold.
  if (field.size() <= buffer.size() &&
      std::all_of(field.begin(), field.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::transform(field.begin(), field.end(), buffer.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; });
    return anyMatches(std::string_view(buffer.data(), field.size()));
  }
  return anyMatches(text::Fold(field));
}

// IsSet uses the character count of the first alternative, taken before it is split at "+". Each
// alternative becomes its list of "+" parts.
PhrasePatterns::PhrasePatterns(const std::vector<std::string>& alternatives) {
  if (!alternatives.empty()) firstPatternChars_ = alternatives.front().size();
  for (const std::string& alternative : alternatives) {
    std::vector<CompiledPattern>& parts = alternatives_.emplace_back();
    for (const std::string& part : SplitAt(alternative, '+')) parts.emplace_back(part);
  }
}

PhrasePatterns PhrasePatterns::FromBox(std::string_view boxText) {
  // The box text is folded before expansion, so the patterns match the folded pieces that
  // PassesPhrase hands over.
  return PhrasePatterns(SplitPatterns(PlainExpansion(text::Fold(boxText))));
}

// With no alternatives nothing matches. An alternative passes only when every one of its parts
// matches the whole text.
bool PhrasePatterns::Matches(std::string_view text) const {
  return std::any_of(alternatives_.begin(), alternatives_.end(), [&](const auto& parts) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const CompiledPattern& part) { return part.Matches(text); });
  });
}

bool PhraseMatch(std::string_view text, std::string_view patternList) {
  // Unlike FromBox, the list is neither folded nor expanded here. It is used as written.
  return PhrasePatterns(SplitPatterns(patternList)).Matches(text);
}

// --- Criteria test ------------------------------------------------------------------------

CriteriaItem CriteriaItem::FromText(std::string_view text) {
  // "C:\x" has ':' second and so is a path. Any text shorter than 2 characters is taken as an info
  // line.
  return text.size() >= 2 && text[1] == ':' ? Path(text) : InfoLine(text);
}

bool CriteriaReject(const SearchCriteria& criteria, const CriteriaItem& item,
                    const Progress* progress) {
  const bool isPath = item.kind == CriteriaItem::Kind::kPath;
  // Facts are read only when a size or date test needs them, or when a path must be shown to exist
  // because the phrase test is off.
  const bool needFacts = criteria.sizeOn || criteria.dateOn || (isPath && !criteria.phraseOn);
  const ItemFacts facts = needFacts ? FactsOf(item) : ItemFacts{};
  if (criteria.sizeOn && FailsSize(criteria, facts)) return true;
  if (criteria.dateOn && FailsDate(criteria, facts)) return true;
  // With the phrase off, an info line passes, and a path passes only when Status gave non-zero
  // attributes.
  if (!criteria.phraseOn) return isPath && facts.attributes == 0;
  // Phrase on but neither box set: the item passes without its file being read.
  if (!criteria.include.IsSet() && !criteria.exclude.IsSet()) return false;
  return !PassesPhrase(criteria, item, progress);
}

// --- Criteria panel -----------------------------------------------------------------------

std::string_view CriterionHeading(Criterion criterion) {
  switch (criterion) {
    case Criterion::kPhrase:
      return " Containing a phrase";
    case Criterion::kSize:
      return " Size";
    case Criterion::kDate:
      return " Date";
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

std::string CriterionCaption(Criterion criterion, bool active) {
  std::string caption(CriterionHeading(criterion));
  if (!active) return caption + "...";
  // For example, Size gives " Size..." while off and " Size is" while on.
  return criterion == Criterion::kPhrase ? caption : caption + " is";
}

std::optional<std::chrono::year_month_day> ParseDateBox(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // Spaces are trimmed at both ends first, so " 5/3/2024 " reads as day 5, month 3, year 2024.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const std::vector<std::string> slashed = SplitAt(text, '/');
  // A text with three "/" pieces that fail the digit checks gives nothing, without the dash form
  // being tried.
  if (slashed.size() == 3) {
    return MakeDate(Digits(slashed[2], 4, 4), Digits(slashed[1], 1, 2), Digits(slashed[0], 1, 2));
  }
  const std::vector<std::string> dashed = SplitAt(text, '-');
  if (dashed.size() == 3) {
    return MakeDate(Digits(dashed[0], 4, 4), Digits(dashed[1], 2, 2), Digits(dashed[2], 2, 2));
  }
  return std::nullopt;
}

std::string DateBoxText(std::chrono::year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  return text;
}

std::chrono::year_month_day LocalToday() {
  // localtime_r gives years counted from 1900 and months from 0, hence the +1900 and +1.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {std::chrono::year(local.tm_year + 1900),
          std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
          std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

std::string LongDateText(std::chrono::year_month_day date) {
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  // strftime's %A reads tm_wday, which these hand-set fields would otherwise leave at 0.
  // c_encoding counts Sunday as 0, as tm_wday does.
  fields.tm_wday = static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
  char weekday[64];
  char month[64];
  std::strftime(weekday, sizeof weekday, "%A", &fields);
  std::strftime(month, sizeof month, "%B", &fields);
  // The day is written without a leading zero: 5 gives "5".
  return std::string(weekday) + ", " + std::to_string(fields.tm_mday) + " " + month + " " +
         std::to_string(static_cast<int>(date.year()));
}

std::string DateRangeTooltip(std::string_view between, std::string_view andDate) {
  const auto longForm = [](std::string_view box) {
    const std::optional<std::chrono::year_month_day> date = ParseDateBox(box);
    return date ? LongDateText(*date) : std::string(box);
  };
  return "Between " + longForm(between) + " And " + longForm(andDate);
}

TextSelection DatePartAt(std::string_view text, std::size_t caret) {
  constexpr std::size_t kStartChars = 2;
  caret = std::min(caret, text.size());
  // Caret 0 selects the first two characters, or fewer in a shorter text.
  if (caret == 0) return {0, std::min(kStartChars, text.size())};
  // For "25/12/2024": caret 4 gives {3, 2} (the month), caret 7 gives {6, 4} (the year), and caret
  // 2, just before the first "/", gives {0, 2} (the day).
  const std::size_t before = text.rfind('/', caret - 1);
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  const std::size_t after = text.find('/', caret);
  const std::size_t end = after == std::string_view::npos ? text.size() : after;
  return {start, end - start};
}

double SizeBoxNumber(std::string_view text) {
  std::string plain(text);
  // Commas are dropped before reading, so "1,024 KB" reads as 1024.
  std::erase(plain, ',');
  return LeadingNumber(plain);
}

std::optional<std::uint64_t> SizeBoxBytes(std::string_view text) {
  constexpr double kBytesPerKb = 1024;
  const double number = SizeBoxNumber(text);
  // A zero or negative number sets no bound. A positive one is in KB: 10 gives 10,240 bytes.
  if (number <= 0) return std::nullopt;
  // The cap of 1.8e19 keeps the product below 2^64 (about 1.845e19), so the conversion to uint64_t
  // stays in range.
  return static_cast<std::uint64_t>(std::min(number * kBytesPerKb, 1.8e19));
}

void ApplySizeBoxChange(SizeBoxes& boxes, bool atMostChanged) {
  std::string& changed = atMostChanged ? boxes.atMost : boxes.atLeast;
  std::string& other = atMostChanged ? boxes.atLeast : boxes.atMost;
  std::string& previous = atMostChanged ? boxes.previousAtMost : boxes.previousAtLeast;
  // Applies only when "at most" holds text and reads at or below "at least". With "at least" at
  // 100, changing "at most" to 50 after it read 200 also sets "at least" to 50. If "at most" was
  // empty before, it takes "at least"'s 100 instead.
  if (!boxes.atMost.empty() && SizeBoxNumber(boxes.atMost) <= SizeBoxNumber(boxes.atLeast)) {
    if (SizeBoxNumber(previous) != 0) {
      other = changed;
    } else {
      changed = std::string(boxes.atLeast);  // a copy: `changed` may be atLeast itself
    }
  }
  if (SizeBoxNumber(changed) == 0) changed.clear();
  previous = changed;
}

EditedText ReformatSizeBox(std::string_view text, std::size_t caret) {
  EditedText out;
  out.text = GroupedNumber(SizeBoxNumber(text), false) + std::string(kKbSuffix);
  // The caret keeps its distance from the end. In "1234 KB" with the caret at 4 (3 from the end),
  // the result "1,234 KB" gets the caret at 5, just after the 4.
  const std::size_t fromEnd = text.size() - std::min(caret, text.size());
  // A number of 0 formats as "" and gives " KB".
  out.caret = fromEnd == 0 ? 1 : out.text.size() - std::min(fromEnd, out.text.size());
  return out;
}

std::string SpinSizeBox(std::string_view text, bool up) {
  constexpr double kGrowth = 1.1;
  constexpr double kCoarseAbove = 1000;
  constexpr double kCoarseStep = 100;
  const double value = SizeBoxNumber(text);
  // The step is 0.1 x value + 1.1. At 100, up gives 111.1, rounded to 111. At 1000, up gives 1101,
  // cut to 1100. At 0, down gives -1, raised to 0.
  const double step = (value + 1) * kGrowth - value;
  double result = std::nearbyint(up ? value + step : value - step);  // halves to even
  if (result > kCoarseAbove) result = std::floor(result / kCoarseStep) * kCoarseStep;
  result = std::max(result, 0.0);
  return GroupedNumber(result, true) + std::string(kKbSuffix);
}

SearchCriteria CriteriaFromBoxes(const CriteriaBoxes& boxes) {
  SearchCriteria criteria;
  // Both phrase lists are built even while the phrase criterion is off; CriteriaReject looks at
  // them only when phraseOn is set.
  criteria.phraseOn = boxes.phraseOn;
  criteria.sizeOn = boxes.sizeOn;
  criteria.dateOn = boxes.dateOn;
  criteria.include = PhrasePatterns::FromBox(boxes.orWord);
  criteria.exclude = PhrasePatterns::FromBox(boxes.andExcluding);
  // An empty or zero size box leaves that bound unset, and so does a date box that does not parse.
  criteria.minBytes = SizeBoxBytes(boxes.atLeast);
  criteria.maxBytes = SizeBoxBytes(boxes.atMost);
  if (const auto between = ParseDateBox(boxes.between)) criteria.after = StartOfLocalDay(*between);
  if (const auto andDate = ParseDateBox(boxes.andDate)) {
    // Adding days through sys_days carries over month and year ends: 31/12/2024 gives 2025-01-01.
    const std::chrono::year_month_day dayAfter{std::chrono::sys_days(*andDate) +
                                               std::chrono::days(1)};
    criteria.before = StartOfLocalDay(dayAfter);  // the whole "and" day counts
  }
  return criteria;
}

}  // namespace kavo::search
