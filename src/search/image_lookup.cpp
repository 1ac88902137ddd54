#include "search/image_lookup.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "search/image_layout.h"
#include "search/line_filter.h"
#include "search/search_index.h"
#include "search/wildcard.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::search {

namespace {

namespace rl = record_layout;
using record_lines::AfterPrefix;
using record_lines::Decoded;
using record_lines::PrefixNumber;

constexpr std::uint64_t kLinesBetweenStopChecks = 4096;
constexpr std::string_view kFactsCode = "::>";

// The longest run of plain characters of a pattern: any text it matches holds that run.
std::string RequiredLiteral(std::string_view pattern) {
  std::string best;
  for (std::string& run : LiteralRuns(pattern)) {
    if (run.size() > best.size()) best = std::move(run);
  }
  return best;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Whether `text` holds `literal` (ASCII, lower case), ignoring ASCII case: nothing outside
// ASCII folds into ASCII, so a text without it cannot match once folded. The search jumps
// from one place of the literal's rarest character to the next.
bool HoldsLiteral(std::string_view text, std::string_view literal, std::size_t rarest) {
  if (literal.empty()) return true;
  if (text.size() < literal.size()) return false;
  const char lower = literal[rarest];
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - ('a' - 'A')) : lower;
  const std::size_t last = text.size() - literal.size() + rarest;  // the last place it can be
  for (std::size_t pos = rarest; pos <= last;) {
    const std::size_t hit = lower == upper ? text.find(lower, pos)
                                           : std::min(text.find(lower, pos), text.find(upper, pos));
    if (hit == std::string_view::npos || hit > last) return false;
    const std::size_t start = hit - rarest;
    std::size_t k = 0;
    while (k < literal.size() && AsciiLower(text[start + k]) == literal[k]) ++k;
    if (k == literal.size()) return true;
    pos = hit + 1;
  }
  return false;
}

// A pattern, and the literal every text it matches holds: names without it are passed over
// before they are folded and matched (the cheap test that keeps lines from being split).
struct LinePattern {
  CompiledPattern field;
  std::string literal;  // empty when the pattern has none that can be looked for byte-wise
  std::size_t rarest = 0;
  explicit LinePattern(std::string_view p) : field(p), literal(RequiredLiteral(p)) {
    if (!IsAscii(literal)) literal.clear();
    rarest = RarestCharIndex(literal);
  }
  bool MayMatch(std::string_view text) const { return HoldsLiteral(text, literal, rarest); }
  bool Matches(std::string_view text, std::string& folded) const {
    if (!MayMatch(text)) return false;
    text::FoldInto(folded, text);
    return field.Matches(folded);
  }
};

struct Scan {
  EzIO& store;
  const std::vector<LinePattern>& patterns;
  const FindOptions& options;
  const Progress* progress;
  std::vector<ImageMatch>& matches;
  MatchTexts& texts;
  std::string folded;           // scratch for folding names
  std::uint64_t infoLines = 0;  // the prefixes of a whole pass, added up
  std::string_view lineFolder;  // the folder of the line being matched, once it has a match
  std::string lastCode;         // the last folder decoded (full paths), and its path
  std::string_view lastFolder;
};

// The folder code prefix a line must start with: the code of `container` itself, or with
// `inside` the prefix that every folder below it shares.
std::string RangeCode(EzIO& store, std::string_view container, bool inside) {
  if (container.empty()) return {};
  std::string code = store.EncFolder(inside ? std::string(container) + "\\*" : container, 0);
  if (inside) code.resize(code.size() - 2);  // "*>"
  return code;
}

bool IsArchiveLine(std::string_view code) {
  code = code.substr(0, code.find(rl::kCodeEnd));
  return code.find('/') != std::string_view::npos || text::Fold(code).ends_with(".zip");
}

bool IsContinuation(std::string_view field0) {
  const std::size_t end = field0.find(rl::kCodeEnd);
  return end != std::string_view::npos &&
         field0.substr(end + 1) == image_layout::kContinuationValue;
}

// A piece of the line being matched, as a view that outlives the line: the line is in the
// mapped record file unless it was converted from an older code page.
std::string_view Lasting(Scan& scan, std::string_view piece) {
  const std::string_view mapped = scan.texts.records.Text();
  const bool inMapping = !mapped.empty() && piece.data() >= mapped.data() &&
                         piece.data() + piece.size() <= mapped.data() + mapped.size();
  return inMapping ? piece : scan.texts.kept.Keep(piece);
}

// Folders are decoded once per line that matched, and only when a full path is asked for.
std::string_view FolderOf(Scan& scan, std::string_view field0) {
  if (!scan.lineFolder.empty()) return scan.lineFolder;
  const std::string_view codeAndValue = AfterPrefix(field0);
  if (scan.options.shortPath) {
    scan.lineFolder = Lasting(scan, codeAndValue);
  } else if (!scan.lastFolder.empty() && codeAndValue == scan.lastCode) {
    scan.lineFolder = scan.lastFolder;
  } else {
    scan.lastCode = codeAndValue;
    scan.lastFolder = scan.texts.kept.Keep(scan.store.DecodeFolder(codeAndValue));
    scan.lineFolder = scan.lastFolder;
  }
  return scan.lineFolder;
}

void AddMatch(Scan& scan, std::string_view field0, std::string_view file, std::uint64_t pos) {
  const std::string_view folder = FolderOf(scan, field0);
  scan.matches.push_back(ImageMatch{folder, file.empty() ? file : Lasting(scan, file), {}, pos});
}

void MatchFolderOnly(Scan& scan, std::string_view line, std::uint64_t s) {
  const std::string_view field0 = line.substr(0, line.find(rl::kEntryEnd));
  const std::string_view codeText = AfterPrefix(field0);
  if (IsArchiveLine(codeText) || IsContinuation(field0)) return;
  for (const LinePattern& pattern : scan.patterns) {
    if (pattern.Matches(image_layout::FolderOwnName(codeText), scan.folded)) {
      AddMatch(scan, field0, {}, s);
      return;
    }
  }
}

// Matches every field of one line against one pattern.
void MatchFields(Scan& scan, const LinePattern& pattern, std::string_view line, std::uint64_t s) {
  // The fields are walked in place: a list of them per line would cost an allocation each.
  const std::size_t folderEnd = line.find(rl::kEntryEnd);
  if (folderEnd == std::string_view::npos) return;  // no folder line
  const std::string_view field0 = line.substr(0, folderEnd);
  // The folder itself: when its own name matches (as the walk of the disk tests it, not with
  // the line's prefix and code in front), and once, not per continuation.
  if (!IsContinuation(field0) &&
      pattern.Matches(image_layout::FolderOwnName(AfterPrefix(field0)), scan.folded)) {
    AddMatch(scan, field0, {}, s);
  }
  std::uint64_t k = 1;  // every entry ends with the separator; what follows the last is none
  for (std::size_t start = folderEnd + 1, end = line.find(rl::kEntryEnd, start);
       end != std::string_view::npos; start = end + 1, end = line.find(rl::kEntryEnd, start), ++k) {
    std::string_view candidate = line.substr(start, end - start);
    if (!scan.options.includeValue) {
      const std::size_t gt = candidate.rfind(rl::kNameEnd);
      if (gt != std::string_view::npos) candidate = candidate.substr(0, gt);
    }
    if (pattern.Matches(candidate, scan.folded)) AddMatch(scan, field0, candidate, s + k);
  }
}

// Matches one line that may hold a match (in range, not the drive facts line).
void ScanLine(Scan& scan, std::string_view line, std::string_view range, std::uint64_t s) {
  // The drive facts line is no folder of the drive: "free" must not find "::\\free".
  if (line.empty() || AfterPrefix(line).starts_with(kFactsCode)) return;
  scan.lineFolder = {};
  if (!range.empty() && !record_lines::LineHasCode(line, range, scan.store.CaseSensitive())) {
    return;
  }
  if (scan.options.foldersOnly) return MatchFolderOnly(scan, line, s);
  // With one pattern the line filter has found its literal in the line already.
  const bool checked = scan.patterns.size() == 1 && !scan.patterns[0].literal.empty();
  for (const LinePattern& pattern : scan.patterns) {
    if (checked || pattern.MayMatch(line)) MatchFields(scan, pattern, line, s);
  }
}

// Lines that cannot match any pattern are passed over after reading their prefix.
LineFilter FilterFor(const std::vector<std::string>& patterns) {
  constexpr std::size_t kShortestUsefulLiteral = 2;
  std::vector<std::string> literals;
  for (const std::string& pattern : patterns) {
    std::string literal = RequiredLiteral(pattern);
    if (literal.size() < kShortestUsefulLiteral) return LineFilter({});
    literals.push_back(std::move(literal));
  }
  return LineFilter(literals);
}

// One pass over the record file for the folder lines whose code starts with `range`.
// False when stopped.
bool ScanLines(Scan& scan, const LineFilter& filter, std::string_view fileText,
               std::string_view range) {
  std::uint64_t s = 0;
  std::uint64_t lines = 0;
  bool header = true;
  bool stopped = false;
  std::string scratch;
  filter.ForEachLine(fileText, [&](std::string_view raw, bool candidate) {
    if (std::exchange(header, false)) return true;
    if (++lines % kLinesBetweenStopChecks == 0 && scan.progress && scan.progress->Yield()) {
      stopped = true;
      return false;
    }
    if (candidate) ScanLine(scan, Decoded(raw, scratch), range, s);
    s += PrefixNumber(raw);
    return true;
  });
  scan.infoLines = s;
  return !stopped;
}

// The lines the index names, in file order, for the folder lines whose code starts with
// `range`. False when stopped.
bool ScanIndexedLines(Scan& scan, const SearchIndex& index, const std::vector<std::uint32_t>& lines,
                      std::string_view fileText, std::string_view range) {
  std::uint64_t visited = 0;
  std::string scratch;
  for (const std::uint32_t line : lines) {
    if (++visited % kLinesBetweenStopChecks == 0 && scan.progress && scan.progress->Yield()) {
      return false;
    }
    const SearchIndex::Line at = index.LineAt(line);
    std::string_view raw = fileText.substr(at.start, at.end - at.start);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    ScanLine(scan, Decoded(raw, scratch), range, at.position);
  }
  scan.infoLines = index.InfoLines();
  return true;
}

// The matches in info-line order. A scan lists them in that order already (but for the
// container's own line, which comes last); only then do they need sorting.
std::vector<std::size_t> PositionOrder(const std::vector<ImageMatch>& matches) {
  std::vector<std::size_t> order(matches.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto earlier = [&matches](std::size_t a, std::size_t b) {
    return matches[a].position < matches[b].position;
  };
  if (!std::is_sorted(order.begin(), order.end(), earlier)) {
    std::sort(order.begin(), order.end(), earlier);
  }
  return order;
}

void ReadInfoLinesFor(const std::string& recordPath, std::vector<ImageMatch>& matches,
                      MatchTexts& texts) {
  std::string infoPath = recordPath;
  if (infoPath.ends_with(rl::kFileExtension)) infoPath.resize(infoPath.size() - 4);
  infoPath.append(rl::kInfoFileSuffix);
  // Many matches touch most pages of the info file: then its pages are mapped in one go
  // rather than one fault at a time, and the matches point into them as they do with a few.
  constexpr std::size_t kMatchesForWholeMapping = 4096;
  std::error_code ec;
  texts.info = platform::MappedFile::Open(infoPath, ec, matches.size() >= kMatchesForWholeMapping);
  const std::string_view text = texts.info.Text();
  for (const std::size_t i : PositionOrder(matches)) {
    const std::uint64_t at = matches[i].position * rl::kInfoLineBytes + rl::kInfoLinesOffset;
    if (at + rl::kInfoTextBytes <= text.size()) {
      matches[i].info = text.substr(at, rl::kInfoTextBytes);
    }
  }
}

// The index of the record file, when it is current and whole and can narrow the search to
// some lines; `outdated` tells that it is missing, older than the record file or damaged.
struct IndexedLines {
  std::optional<SearchIndex> index;
  std::optional<std::vector<std::uint32_t>> lines;
  bool outdated = false;
};

IndexedLines OpenIndex(const std::string& recordPath, std::string_view recordText,
                       const std::vector<LinePattern>& patterns) {
  IndexedLines out;
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(recordPath, ec);
  if (status) out.index = SearchIndex::Open(SearchIndexPath(recordPath), recordText, status->modified);
  if (!out.index) {
    out.outdated = true;
    return out;
  }
  std::vector<std::string_view> sources;
  for (const LinePattern& pattern : patterns) sources.push_back(pattern.field.Source());
  out.lines = out.index->CandidateLines(sources);
  out.outdated = out.index->Damaged();
  return out;
}

bool ScanRanges(Scan& scan, std::string_view container, const auto& scanRange) {
  // Folders below the container first, then the container's own line.
  if (container.empty()) return scanRange(std::string_view());
  return scanRange(RangeCode(scan.store, container, true)) &&
         scanRange(RangeCode(scan.store, container, false));
}

}  // namespace

std::string_view TextStore::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > capacity_ - used_) {
    // A piece larger than a block gets a block of its own.
    capacity_ = std::max(kBlockBytes, text.size());
    blocks_.emplace_back(new char[capacity_]);
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(text.begin(), text.end(), at);
  used_ += text.size();
  return {at, text.size()};
}

FindResult Find(EzIO& store, std::string_view container, std::string_view patterns,
                const FindOptions& options, const Progress* progress) {
  FindResult result;
  if (!platform::Exists(store.DataPath())) return result;
  // The folded list must outlive the split: the pieces are views into it.
  const std::string folded = text::Fold(patterns);
  std::vector<LinePattern> compiled;
  for (std::string_view p : record_lines::Split(folded, ';')) compiled.emplace_back(p);
  store.SaveRecords();
  std::error_code ec;
  // Mapped without reading it all: with the index only a few of its lines are read.
  auto texts = std::make_shared<MatchTexts>();
  platform::MappedFile& file = texts->records;
  file = platform::MappedFile::Open(store.DataPath(), ec, !options.useIndex);
  IndexedLines indexed;
  if (options.useIndex) indexed = OpenIndex(store.DataPath(), file.Text(), compiled);
  result.indexUsed = indexed.lines.has_value();
  result.indexOutdated = indexed.outdated;
  Scan scan{store, compiled, options, progress, result.matches, *texts, {}, 0, {}, {}, {}};
  bool finished = false;
  if (result.indexUsed) {
    finished = ScanRanges(scan, container, [&](std::string_view range) {
      return ScanIndexedLines(scan, *indexed.index, *indexed.lines, file.Text(), range);
    });
  } else {
    if (options.useIndex) file = platform::MappedFile::Open(store.DataPath(), ec, true);
    std::vector<std::string> foldedPatterns;
    for (const LinePattern& pattern : compiled) foldedPatterns.emplace_back(pattern.field.Source());
    const LineFilter filter = FilterFor(foldedPatterns);
    finished = ScanRanges(scan, container, [&](std::string_view range) {
      return ScanLines(scan, filter, file.Text(), range);
    });
  }
  if (!finished) {
    result.stopped = true;
    result.matches.clear();
    return result;
  }
  ReadInfoLinesFor(store.DataPath(), result.matches, *texts);
  result.texts = std::move(texts);
  result.infoLines = scan.infoLines;
  result.found = !result.matches.empty();
  return result;
}

}  // namespace kavo::search
