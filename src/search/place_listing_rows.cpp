// Rows as every kind of place builds them, their order, and their hand-over in batches.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "search/place_listing_parts.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::search::listing {

namespace {

// "TXT File"; the window shows the desktop's description instead where it knows one.
std::string TypeOfFile(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The last dot decides the type, so "a.tar.gz" gives "GZ File"; a name with no dot, or one
  // ending in a dot such as "notes.", is plain "File".
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "File";
  std::string type(name.substr(dot + 1));
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type.append(" File");
}

}  // namespace

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  // The size check comes first so the start given to substr cannot underflow; an empty suffix
  // always matches.
  return text.size() >= suffix.size() &&
         text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  // from_chars reads leading digits only and skips no blanks: "12abc" gives 12, while "", " 7",
  // "-3" or a value past the uint64 range give nullopt.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::string DateText(platform::FileTime time) {
  // A default-constructed FileTime counts as never set and gives an empty text instead of a
  // formatted date.
  return time == platform::FileTime{} ? std::string() : platform::LocalDateTimeText(time);
}

std::string ChildKey(std::string_view parent, std::string_view name) {
  std::string key;
  key.reserve(parent.size() + 1 + name.size());
  key.append(parent);
  // The separator is added only when missing: "C:\" with "x" gives "C:\x", "C:\Win" with "x" gives
  // "C:\Win\x", and an empty parent gives "\x".
  if (!key.ends_with('\\')) key.push_back('\\');
  return key.append(name);
}

std::vector<std::string_view> NonEmptyParts(std::string_view text) {
  std::vector<std::string_view> parts;
  // Any empty piece that Split yields, such as one from a leading, trailing or doubled separator,
  // is dropped.
  for (const std::string_view part : record_lines::Split(text, '\\')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

ListStatus StatusOf(platform::ListResult result) {
  switch (result) {
    case platform::ListResult::kOk:
      return ListStatus::kListed;
    case platform::ListResult::kNotFound:
      return ListStatus::kNotFound;
    case platform::ListResult::kNotReady:
      return ListStatus::kNotReady;
    case platform::ListResult::kAccessDenied:
      return ListStatus::kAccessDenied;
    case platform::ListResult::kStopped:
      return ListStatus::kStopped;
    case platform::ListResult::kFailed:
      break;
  }
  // kFailed and any value not named above end here.
  return ListStatus::kFailed;
}

PlaceRow FolderRow(std::string_view parent, std::string_view name, std::string dateTime) {
  PlaceRow row;
  row.name = name;
  row.key = ChildKey(parent, name);
  row.kind = RowKind::kFolder;
  row.type = kFolderType;
  row.dateTime = std::move(dateTime);
  return row;
}

PlaceRow FileRow(std::string_view parent, std::string_view name, std::optional<std::uint64_t> size,
                 std::string dateTime, bool zipIsArchive) {
  PlaceRow row;
  row.name = name;
  row.key = ChildKey(parent, name);
  // The compare ignores case, so "A.ZIP" is a zip row too; its type column still reads "ZIP File".
  row.kind =
      zipIsArchive && EndsWithIgnoreCase(name, kZipExtension) ? RowKind::kZip : RowKind::kFile;
  row.size = size;
  row.type = TypeOfFile(name);
  row.dateTime = std::move(dateTime);
  return row;
}

void SortRows(std::vector<PlaceRow>& rows) {
  const auto isFolder = [](const PlaceRow& row) { return row.kind == RowKind::kFolder; };
  std::vector<std::pair<std::string, std::size_t>> order;
  order.reserve(rows.size());
  // Each name is folded once here rather than in every comparison.
  for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(text::Fold(rows[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const PlaceRow& ra = rows[a.second];
    const PlaceRow& rb = rows[b.second];
    // A folder sorts before a file whatever their names.
    if (isFolder(ra) != isFolder(rb)) return isFolder(ra);
    if (a.first != b.first) return a.first < b.first;
    // Names that fold equal fall back to byte order: "A.txt" comes before "a.txt" because 'A' <
    // 'a'.
    return ra.name < rb.name;
  });
  std::vector<PlaceRow> sorted;
  sorted.reserve(rows.size());
  // Each row is moved once, by its index, into the new vector.
  for (const auto& [folded, i] : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

PlaceListing Failure(ListStatus status, std::string error) {
  PlaceListing listing;
  listing.status = status;
  listing.error = std::move(error);
  return listing;
}

PlaceListing Listed(std::vector<PlaceRow> rows) {
  PlaceListing listing;
  listing.status = ListStatus::kListed;
  listing.rows = std::move(rows);
  return listing;
}

// A batch size of 0 is raised to 1.
RowBatcher::RowBatcher(const RowSink& sink, const RowBatching& batching)
    : sink_(sink),
      first_(std::max<std::size_t>(1, batching.first)),
      next_(std::max<std::size_t>(1, batching.next)) {}

void RowBatcher::Expect(std::size_t rows) { expected_ = rows; }

// Room for the batch being filled: no more than the rows still to come, when that is known,
// and never an unbounded guess (a caller that wants everything in one batch says so with
// huge batch sizes).
void RowBatcher::Reserve() {
  constexpr std::size_t kGuessLimit = 4096;
  // With next_ 30, 120 rows expected and 100 already added, full is 30 and left is 20, so 20 are
  // reserved; with nothing expected and huge sizes, 4096.
  const std::size_t full = firstSent_ ? next_ : first_;
  const std::size_t left = expected_ > added_ ? expected_ - added_ : 0;
  pending_.reserve(expected_ != 0 ? std::min(full, left) : std::min(full, kGuessLimit));
}

void RowBatcher::Add(PlaceRow&& row) {
  // Room is reserved only when a new batch starts.
  if (pending_.empty()) Reserve();
  pending_.push_back(std::move(row));
  ++added_;
  // With first_ 2 and next_ 3, rows 1–2 go out as the first batch, then rows 3–5 and 6–8; any rows
  // left over wait for Flush.
  if (pending_.size() < (firstSent_ ? next_ : first_)) return;
  firstSent_ = true;
  // The filled vector goes to the sink and pending_ is left empty for the next batch.
  sink_(std::exchange(pending_, {}));
}

void RowBatcher::Flush() {
  // An empty batch is never sent, so a listing with no rows makes no sink call.
  if (pending_.empty()) return;
  firstSent_ = true;
  sink_(std::exchange(pending_, {}));
}

}  // namespace kavo::search::listing
