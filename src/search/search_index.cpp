#include "search/search_index.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>
#include <unordered_map>

#include "platform/file_replace.h"
#include "search/search_index_format.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::search {

namespace fmt = index_format;
namespace rl = record_layout;

namespace index_format {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr int kShift = 29;

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * kMultiplier;
  return h ^ (h >> kShift);
}

std::uint64_t Word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  return word;
}

}  // namespace

// Four lanes side by side: the index is checked on every search, and one multiply chain
// would leave most of the core idle.
std::uint64_t Hash(std::string_view bytes, std::uint64_t seed) {
  constexpr std::size_t kLanes = 4;
  std::uint64_t lane[kLanes] = {seed ^ (bytes.size() * kMultiplier), seed + 1, seed + 2, seed + 3};
  const char* data = bytes.data();
  std::size_t i = 0;
  for (; i + 8 * kLanes <= bytes.size(); i += 8 * kLanes) {
    for (std::size_t k = 0; k < kLanes; ++k) lane[k] = Mix(lane[k], Word(data + i + 8 * k));
  }
  std::uint64_t h = lane[0];
  for (std::size_t k = 1; k < kLanes; ++k) h = Mix(h, lane[k]);
  for (; i + 8 <= bytes.size(); i += 8) h = Mix(h, Word(data + i));
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, data + i, bytes.size() - i);
  return Mix(h, tail);
}

}  // namespace index_format

namespace {

constexpr std::size_t kTrigramBytes = 3;

void PutU64(std::string& out, std::size_t at, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

void AppendU64(std::string& out, std::uint64_t value) {
  out.resize(out.size() + 8);
  PutU64(out, out.size() - 8, value);
}

void AppendU32(std::string& out, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint64_t ReadU64(std::string_view text, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + i])) << (8 * i);
  }
  return value;
}

std::uint32_t ReadU32(std::string_view text, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])) << (8 * i);
  }
  return value;
}

void AppendVarint(std::string& out, std::uint32_t value) {
  constexpr std::uint32_t kLow7 = 0x7F;
  constexpr std::uint32_t kMore = 0x80;
  while (value > kLow7) {
    out.push_back(static_cast<char>((value & kLow7) | kMore));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::uint64_t Nanoseconds(platform::FileTime time) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

// The first and last bytes of a record file: a rewrite of the same size within the clock's
// resolution still changes its header line (the dictionary) or its facts line (free space).
std::uint64_t RecordSample(std::string_view recordText) {
  const std::size_t n = std::min(recordText.size(), fmt::kSampleBytes);
  return fmt::Hash(recordText.substr(recordText.size() - n), fmt::Hash(recordText.substr(0, n)));
}

std::uint32_t TrigramAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  return static_cast<std::uint32_t>(byte(0)) << 16 | static_cast<std::uint32_t>(byte(1)) << 8 |
         byte(2);
}

// Gathers the posting lists while the lines go by in order. Trigrams of ASCII bytes (nearly
// all of them) find their list through a flat table, the others through a map.
class PostingBuilder {
 public:
  PostingBuilder() : asciiSlots_(std::size_t{1} << 21, 0) {}

  void AddText(std::string_view folded, std::uint32_t line) {
    for (std::size_t i = 0; i + kTrigramBytes <= folded.size(); ++i) {
      const std::string_view three = folded.substr(i, kTrigramBytes);
      // No name holds an entry end: runs across two entries are never looked for.
      if (three.find(rl::kEntryEnd) != std::string_view::npos) continue;
      Add(TrigramAt(folded, i), line);
    }
  }

  // Sorts the lists by trigram and appends their directory entries.
  void WriteDirectory(std::string& out) {
    std::sort(lists_.begin(), lists_.end(),
              [](const List& a, const List& b) { return a.trigram < b.trigram; });
    std::uint64_t offset = 0;
    for (const List& list : lists_) {
      AppendU32(out, list.trigram);
      AppendU32(out, list.count);
      AppendU64(out, offset);
      AppendU32(out, static_cast<std::uint32_t>(list.bytes.size()));
      AppendU32(out, static_cast<std::uint32_t>(fmt::Hash(list.bytes)));
      offset += list.bytes.size();
    }
  }

  // The postings in directory order, as views into the lists (valid while this lives).
  std::vector<std::string_view> Postings() const {
    std::vector<std::string_view> postings;
    postings.reserve(lists_.size());
    for (const List& list : lists_) postings.emplace_back(list.bytes);
    return postings;
  }

  std::size_t PostingBytes() const {
    std::size_t bytes = 0;
    for (const List& list : lists_) bytes += list.bytes.size();
    return bytes;
  }

  std::size_t Count() const { return lists_.size(); }

  // Appends the lists of `later`, which gathered lines after every line of this one. A list's
  // first line is stored whole; it becomes a step from this list's last line.
  void Append(PostingBuilder&& later) {
    for (List& list : later.lists_) {
      std::uint32_t& slot = SlotOf(list.trigram);
      if (slot == 0) {
        lists_.push_back(std::move(list));
        slot = static_cast<std::uint32_t>(lists_.size());
        continue;
      }
      List& mine = lists_[slot - 1];
      std::size_t firstBytes = 0;
      while ((static_cast<unsigned char>(list.bytes[firstBytes]) & 0x80U) != 0) ++firstBytes;
      ++firstBytes;
      AppendVarint(mine.bytes, FirstLine(list) - mine.lastLine);
      mine.bytes.append(list.bytes, firstBytes);
      mine.count += list.count;
      mine.lastLine = list.lastLine;
    }
    later.lists_.clear();
  }

 private:
  struct List {
    std::uint32_t trigram = 0;
    std::uint32_t count = 0;
    std::uint32_t lastLine = 0;
    std::string bytes;
  };

  static std::uint32_t FirstLine(const List& list) {
    std::uint32_t line = 0;
    int shift = 0;
    for (const char c : list.bytes) {
      line |= static_cast<std::uint32_t>(static_cast<unsigned char>(c) & 0x7FU) << shift;
      if ((static_cast<unsigned char>(c) & 0x80U) == 0) break;
      shift += 7;
    }
    return line;
  }

  static bool IsAscii(std::uint32_t trigram) { return (trigram & 0x808080U) == 0; }
  static std::uint32_t AsciiKey(std::uint32_t t) {
    return (t >> 16) << 14 | ((t >> 8) & 0x7FU) << 7 | (t & 0x7FU);
  }

  std::uint32_t& SlotOf(std::uint32_t trigram) {
    return IsAscii(trigram) ? asciiSlots_[AsciiKey(trigram)] : otherSlots_[trigram];
  }

  void Add(std::uint32_t trigram, std::uint32_t line) {
    std::uint32_t& slot = SlotOf(trigram);
    if (slot == 0) {
      lists_.push_back(List{trigram, 0, 0, {}});
      slot = static_cast<std::uint32_t>(lists_.size());
    }
    List& list = lists_[slot - 1];
    if (list.count > 0 && list.lastLine == line) return;
    AppendVarint(list.bytes, list.count == 0 ? line : line - list.lastLine);
    list.lastLine = line;
    ++list.count;
  }

  std::vector<std::uint32_t> asciiSlots_;  // list number + 1, 0 for none
  std::unordered_map<std::uint32_t, std::uint32_t> otherSlots_;
  std::vector<List> lists_;
};

// Walks the folder lines as the lookup does: "\n"-separated, a final "\r" removed, a last
// piece without a line break counted only when it holds something. `from` is the start of the
// first line to walk.
template <typename OnLine>
void ForEachFolderLine(std::string_view text, std::size_t from, OnLine&& onLine) {
  for (std::size_t start = from; start < text.size();) {
    const std::size_t found = text.find('\n', start);
    const std::size_t end = found == std::string_view::npos ? text.size() : found;
    std::string_view raw = text.substr(start, end - start);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    onLine(raw, start, end);
    start = end + 1;
  }
}

}  // namespace

std::string SearchIndexPath(std::string_view recordPath) {
  if (recordPath.ends_with(rl::kFileExtension)) recordPath.remove_suffix(rl::kFileExtension.size());
  return std::string(recordPath) + std::string(fmt::kFileSuffix);
}

namespace {

// What one pass over the record file gathers; the record file is no longer needed after it.
struct Gathered {
  std::string starts;
  std::string positions;
  PostingBuilder builder;
  std::uint32_t lines = 0;
  std::uint64_t infoLines = 0;
  std::uint64_t recordSize = 0;
  std::uint64_t recordSample = 0;
  std::uint64_t recordTime = 0;
  std::uint64_t lastEnd = 0;
};

// The folder lines of `text` from byte `from` (a line's start) to `to` (past a line break, or
// the end), numbered from `firstLine`; the info positions count from 0.
void GatherLines(std::string_view text, std::size_t from, std::size_t to, std::uint32_t firstLine,
                 Gathered& g) {
  std::string scratch;
  std::string folded;
  g.lines = firstLine;
  ForEachFolderLine(
      text.substr(0, to), from, [&](std::string_view raw, std::size_t start, std::size_t end) {
        AppendU64(g.starts, start);
        AppendU64(g.positions, g.infoLines);
        g.infoLines += record_lines::PrefixNumber(raw);
        text::FoldInto(folded, record_lines::AfterPrefix(record_lines::Decoded(raw, scratch)));
        g.builder.AddText(folded, g.lines++);
        g.lastEnd = end;
      });
}

// Adds the lines `later` gathered after those of `g`.
void AppendGathered(Gathered& g, Gathered&& later) {
  for (std::size_t at = 0; at < later.positions.size(); at += 8) {
    PutU64(later.positions, at, ReadU64(later.positions, at) + g.infoLines);
  }
  g.starts.append(later.starts);
  g.positions.append(later.positions);
  g.infoLines += later.infoLines;
  if (later.lines > g.lines) g.lastEnd = later.lastEnd;
  g.lines = later.lines;
  g.builder.Append(std::move(later.builder));
}

// A large image is gathered in two halves on two threads: the index is most of what is left
// of a build once the walk is over, and the walk's reader is idle by then.
void Gather(std::string_view recordText, platform::FileTime recordTime, std::size_t parts,
            Gathered& g) {
  constexpr std::size_t kBytesWorthAThread = std::size_t{4} << 20;
  if (parts == 0) parts = recordText.size() >= kBytesWorthAThread ? 2 : 1;
  const std::size_t first = recordText.find('\n');
  const std::size_t from = first == std::string_view::npos ? recordText.size() : first + 1;
  const std::size_t middle = from + (recordText.size() - from) / 2;
  const std::size_t split = parts > 1 ? recordText.find('\n', middle) : std::string_view::npos;
  if (split == std::string_view::npos) {
    GatherLines(recordText, from, recordText.size(), 0, g);
  } else {
    const auto firstLines = static_cast<std::uint32_t>(
        std::count(recordText.begin() + from, recordText.begin() + split + 1, '\n'));
    Gathered later;
    std::thread second(
        [&] { GatherLines(recordText, split + 1, recordText.size(), firstLines, later); });
    GatherLines(recordText, from, split + 1, 0, g);
    second.join();
    AppendGathered(g, std::move(later));
  }
  AppendU64(g.starts, g.lastEnd);
  g.recordSize = recordText.size();
  g.recordSample = RecordSample(recordText);
  g.recordTime = Nanoseconds(recordTime);
}

// The index up to its postings: header, line table, directory. The postings follow it in
// the builder's order.
std::string Head(Gathered& g) {
  const std::uint64_t directoryAt = fmt::kHeaderBytes + g.starts.size() + g.positions.size();
  const std::uint64_t postingsAt = directoryAt + g.builder.Count() * fmt::kEntryBytes;
  std::string out(fmt::kHeaderBytes, '\0');
  out.reserve(postingsAt);
  out.append(g.starts).append(g.positions);
  std::string().swap(g.starts);
  std::string().swap(g.positions);
  g.builder.WriteDirectory(out);

  out.replace(fmt::kMagicAt, fmt::kMagic.size(), fmt::kMagic);
  PutU64(out, fmt::kRecordSizeAt, g.recordSize);
  PutU64(out, fmt::kRecordTimeAt, g.recordTime);
  PutU64(out, fmt::kRecordSampleAt, g.recordSample);
  PutU64(out, fmt::kLineCountAt, g.lines);
  PutU64(out, fmt::kInfoLinesAt, g.infoLines);
  PutU64(out, fmt::kTrigramCountAt, g.builder.Count());
  PutU64(out, fmt::kDirectoryAt, directoryAt);
  PutU64(out, fmt::kPostingsAt, postingsAt);
  PutU64(out, fmt::kFileSizeAt, postingsAt + g.builder.PostingBytes());
  const std::string_view text(out);
  const std::size_t startBytes = (static_cast<std::size_t>(g.lines) + 1) * 8;
  PutU64(out, fmt::kLinesHashAt,
         fmt::Hash(text.substr(fmt::kHeaderBytes + startBytes,
                               directoryAt - fmt::kHeaderBytes - startBytes),
                   fmt::Hash(text.substr(fmt::kHeaderBytes, startBytes))));
  PutU64(out, fmt::kDirectoryHashAt, fmt::Hash(text.substr(directoryAt, postingsAt - directoryAt)));
  PutU64(out, fmt::kHeaderHashAt, fmt::Hash(text.substr(0, fmt::kHeaderHashAt)));
  return out;
}

}  // namespace

std::string BuildSearchIndex(std::string_view recordText, platform::FileTime recordTime,
                             std::size_t parts) {
  Gathered g;
  Gather(recordText, recordTime, parts, g);
  std::string out = Head(g);
  out.reserve(out.size() + g.builder.PostingBytes());
  for (const std::string_view posting : g.builder.Postings()) out.append(posting);
  return out;
}

// The record file is read through a mapping that is closed before the index is written, and
// the postings go to the file from the lists themselves: at a million entries the mapping and
// a joined copy of the postings would each add tens of megabytes to the build's peak.
bool WriteSearchIndex(std::string_view recordPath, std::error_code& ec) {
  const std::optional<platform::FileStatus> status = platform::Status(recordPath, ec);
  if (!status) return false;
  Gathered g;
  {
    const platform::MappedFile record = platform::MappedFile::Open(recordPath, ec, true);
    if (ec) return false;
    // A record file replaced while it was read would get an index of the old one.
    const std::optional<platform::FileStatus> after = platform::Status(recordPath, ec);
    if (!after || after->modified != status->modified || after->size != record.Text().size()) {
      if (!ec) ec = std::make_error_code(std::errc::resource_unavailable_try_again);
      return false;
    }
    Gather(record.Text(), status->modified, 0, g);
  }
  const std::string head = Head(g);
  std::vector<std::string_view> parts = g.builder.Postings();
  parts.insert(parts.begin(), head);
  return platform::ReplaceFileWith(SearchIndexPath(recordPath), parts, ec);
}

std::vector<std::string> LiteralRuns(std::string_view pattern) {
  std::vector<std::string> runs;
  std::string run;
  const auto endRun = [&] {
    if (!run.empty()) runs.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '[') {
      const std::size_t listStart = i + 1 < pattern.size() && pattern[i + 1] == '!' ? i + 2 : i + 1;
      const std::size_t close = pattern.find(']', listStart);
      if (close != std::string_view::npos) {
        endRun();
        i = close;
        continue;
      }
    }
    if (c == '*' || c == '?' || c == '#') {
      endRun();
    } else {
      run.push_back(c);
    }
  }
  endRun();
  return runs;
}

std::optional<SearchIndex> SearchIndex::Open(std::string_view indexPath,
                                             std::string_view recordText,
                                             platform::FileTime recordTime) {
  SearchIndex index;
  std::error_code ec;
  index.file_ = platform::MappedFile::Open(indexPath, ec);
  const std::string_view text = index.file_.Text();
  if (ec || text.size() < fmt::kHeaderBytes || !text.starts_with(fmt::kMagic)) return {};
  if (index.U64(fmt::kHeaderHashAt) != fmt::Hash(text.substr(0, fmt::kHeaderHashAt))) return {};
  if (index.U64(fmt::kFileSizeAt) != text.size() ||
      index.U64(fmt::kRecordSizeAt) != recordText.size() ||
      index.U64(fmt::kRecordTimeAt) != Nanoseconds(recordTime) ||
      index.U64(fmt::kRecordSampleAt) != RecordSample(recordText)) {
    return {};
  }
  index.lineCount_ = index.U64(fmt::kLineCountAt);
  index.infoLines_ = index.U64(fmt::kInfoLinesAt);
  index.trigramCount_ = index.U64(fmt::kTrigramCountAt);
  index.directory_ = index.U64(fmt::kDirectoryAt);
  index.postings_ = index.U64(fmt::kPostingsAt);
  index.recordSize_ = recordText.size();
  const std::uint64_t lineBytes = (2 * index.lineCount_ + 1) * 8;
  if (index.lineCount_ > UINT32_MAX || index.directory_ != fmt::kHeaderBytes + lineBytes ||
      index.trigramCount_ > text.size() / fmt::kEntryBytes ||
      index.postings_ != index.directory_ + index.trigramCount_ * fmt::kEntryBytes ||
      index.postings_ > text.size()) {
    return {};
  }
  if (index.U64(fmt::kDirectoryHashAt) !=
      fmt::Hash(text.substr(index.directory_, index.postings_ - index.directory_))) {
    return {};
  }
  return index;
}

std::uint64_t SearchIndex::U64(std::size_t at) const { return ReadU64(file_.Text(), at); }

// Checked on first need rather than on opening: a text found nowhere reads no line at all.
bool SearchIndex::LineTableWhole() const {
  if (!lineTableWhole_) {
    const std::string_view lines = file_.Text().substr(fmt::kHeaderBytes, (2 * lineCount_ + 1) * 8);
    const std::size_t startBytes = (lineCount_ + 1) * 8;
    lineTableWhole_ = U64(fmt::kLinesHashAt) ==
                      fmt::Hash(lines.substr(startBytes), fmt::Hash(lines.substr(0, startBytes)));
  }
  return *lineTableWhole_;
}

SearchIndex::Line SearchIndex::LineAt(std::uint64_t line) const {
  const std::size_t starts = fmt::kHeaderBytes;
  const std::size_t positions = starts + (lineCount_ + 1) * 8;
  Line out{U64(starts + line * 8), U64(starts + (line + 1) * 8), U64(positions + line * 8)};
  // The hashes make this hold for any index read whole; it is cheap to be sure.
  out.end = std::min<std::uint64_t>(out.end, recordSize_);
  out.start = std::min(out.start, out.end);
  return out;
}

std::optional<SearchIndex::Entry> SearchIndex::Find(std::uint32_t trigram) const {
  const std::string_view text = file_.Text();
  std::uint64_t low = 0;
  std::uint64_t high = trigramCount_;
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    const std::size_t at = directory_ + mid * fmt::kEntryBytes;
    const std::uint32_t found = ReadU32(text, at + fmt::kEntryTrigramAt);
    if (found < trigram) {
      low = mid + 1;
    } else if (found > trigram) {
      high = mid;
    } else {
      const std::uint64_t offset = postings_ + ReadU64(text, at + fmt::kEntryOffsetAt);
      const std::uint32_t bytes = ReadU32(text, at + fmt::kEntryBytesAt);
      if (offset > text.size() || bytes > text.size() - offset) return Entry{};
      return Entry{ReadU32(text, at + fmt::kEntryCountAt), text.substr(offset, bytes),
                   ReadU32(text, at + fmt::kEntryHashAt)};
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint32_t>> SearchIndex::Decode(const Entry& entry) const {
  damaged_ = true;  // until the list is read whole
  if (static_cast<std::uint32_t>(fmt::Hash(entry.postings)) != entry.hash) return std::nullopt;
  std::vector<std::uint32_t> lines;
  lines.reserve(entry.count);
  std::uint64_t line = 0;
  std::uint64_t value = 0;
  int shift = 0;
  for (const char c : entry.postings) {
    const auto byte = static_cast<unsigned char>(c);
    value |= static_cast<std::uint64_t>(byte & 0x7FU) << shift;
    shift += 7;
    if ((byte & 0x80U) != 0) {
      if (shift > 28) return std::nullopt;  // more than a u32 needs
      continue;
    }
    line = lines.empty() ? value : line + value;
    if (line >= lineCount_) return std::nullopt;
    lines.push_back(static_cast<std::uint32_t>(line));
    value = 0;
    shift = 0;
  }
  if (lines.size() != entry.count) return std::nullopt;
  damaged_ = false;
  return lines;
}

// The lines holding every trigram of the pattern's runs; nothing when it has none, when they
// are too many to be worth visiting one by one, or when the index is damaged.
std::optional<std::vector<std::uint32_t>> SearchIndex::PatternLines(
    std::string_view pattern) const {
  std::vector<std::uint32_t> trigrams;
  for (const std::string& run : LiteralRuns(pattern)) {
    for (std::size_t i = 0; i + kTrigramBytes <= run.size(); ++i) {
      trigrams.push_back(TrigramAt(run, i));
    }
  }
  if (trigrams.empty()) return std::nullopt;
  std::sort(trigrams.begin(), trigrams.end());
  trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());
  std::vector<Entry> entries;
  for (const std::uint32_t trigram : trigrams) {
    const std::optional<Entry> entry = Find(trigram);
    if (!entry) return std::vector<std::uint32_t>{};  // a run no line holds
    entries.push_back(*entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.count < b.count; });
  // A text in a good share of a large image's lines (".mp3") is found faster by reading the
  // whole record file in one sweep than line by line.
  constexpr std::uint64_t kManyLines = 4096;
  constexpr std::uint64_t kShareOfLines = 8;
  if (lineCount_ >= kManyLines && entries.front().count > lineCount_ / kShareOfLines) {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint32_t>> lines = Decode(entries.front());
  // Once a handful of lines is left, matching them costs less than reading more lists.
  constexpr std::size_t kFewLines = 16;
  for (std::size_t i = 1; lines && lines->size() > kFewLines && i < entries.size(); ++i) {
    const std::optional<std::vector<std::uint32_t>> more = Decode(entries[i]);
    if (!more) return std::nullopt;
    std::vector<std::uint32_t> both;
    std::set_intersection(lines->begin(), lines->end(), more->begin(), more->end(),
                          std::back_inserter(both));
    *lines = std::move(both);
  }
  return lines;
}

std::optional<std::vector<std::uint32_t>> SearchIndex::CandidateLines(
    const std::vector<std::string_view>& patterns) const {
  std::vector<std::uint32_t> all;
  for (const std::string_view pattern : patterns) {
    const std::optional<std::vector<std::uint32_t>> lines = PatternLines(pattern);
    if (!lines) return std::nullopt;
    std::vector<std::uint32_t> merged;
    std::set_union(all.begin(), all.end(), lines->begin(), lines->end(),
                   std::back_inserter(merged));
    all = std::move(merged);
  }
  if (!all.empty() && !LineTableWhole()) {
    damaged_ = true;
    return std::nullopt;
  }
  return all;
}

}  // namespace kavo::search
