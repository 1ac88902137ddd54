/*
 * Computes the display order of list rows for a clicked column. SortedRows finds the first
 * separator row and splits the rows into three groups: folders, the non-folder rows at or above
 * that separator, and the remaining files. KeyOf builds a Keyed record for each sortable row, and
 * the folders and files are stable-sorted separately through CompareKeyed. The kept rows are put
 * back between the two sorted groups in their incoming order. Number keys come from the row's own
 * number or from NumberOfText, date keys come from DateSortKey, and ties fall back to the folded
 * name.
 */
#include "window/core/item_order.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "storage/text.h"

namespace kavo::window {
namespace {

constexpr std::size_t kDateParts = 6;  // year, month, day, hour, minute, second
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kPartDigits = 2;
constexpr double kKiB = 1024.0;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The factor of a unit word after a number: "KB", "MB", "GB", "TB"; "bytes" or none is 1.
double UnitFactor(std::string_view unit) {
  const std::size_t start = unit.find_first_not_of(' ');
  if (start == std::string_view::npos) return 1.0;
  // Only the first non-blank letter decides the unit, so "KB", "K" and "kilobytes" all give 1024,
  // while "bytes" or any other word gives 1.
  switch (std::toupper(static_cast<unsigned char>(unit[start]))) {
    case 'K':
      return kKiB;
    case 'M':
      return kKiB * kKiB;
    case 'G':
      return kKiB * kKiB * kKiB;
    case 'T':
      return kKiB * kKiB * kKiB * kKiB;
    default:
      return 1.0;
  }
}

// The sort key of one row; index points back into the caller's rows so that the sorted result can
// be returned as indexes.
struct Keyed {
  std::size_t index;
  std::string text;  // folded text, or the date key
  std::optional<std::uint64_t> number;
  std::string name;  // folded name, for ties
};

Keyed KeyOf(const OrderEntry& entry, std::size_t index, SortKind kind) {
  // The folded name is always computed because every kind breaks ties by it; number starts as the
  // entry gives it.
  Keyed keyed{index, {}, entry.number, text::Fold(entry.name)};
  if (kind == SortKind::kDate) {
    keyed.text = DateSortKey(entry.text);
  } else if (kind == SortKind::kText) {
    keyed.text = text::Fold(entry.text);
  } else if (!keyed.number) {
    keyed.number = NumberOfText(entry.text);
  }
  return keyed;
}

// Rows without a number sort before every number, as empty texts do before every text.
int CompareKeyed(const Keyed& a, const Keyed& b, SortKind kind) {
  if (kind == SortKind::kNumber) {
    // The empty-before-any-value rule comes from std::optional's own comparison.
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
  } else if (a.text != b.text) {
    return a.text < b.text ? -1 : 1;
  }
  if (a.name != b.name) return a.name < b.name ? -1 : 1;
  return 0;
}

void SortGroup(std::vector<Keyed>& group, SortKind kind, bool descending) {
  // stable_sort keeps rows with the same key and folded name in their incoming order; descending
  // flips only the comparison, so such equal rows are not reversed.
  std::stable_sort(group.begin(), group.end(), [kind, descending](const Keyed& a, const Keyed& b) {
    const int order = CompareKeyed(a, b, kind);
    return descending ? order > 0 : order < 0;
  });
}

}  // namespace

SortKind SortKindOfTitle(std::string_view title) {
  if (title == " Size" || title == "Total Size " || title == "Free Space ")
    return SortKind::kNumber;
  if (title.starts_with("Da") || title.starts_with("La")) return SortKind::kDate;
  return SortKind::kText;
}

std::vector<std::size_t> SortedRows(const std::vector<OrderEntry>& rows, SortKind kind,
                                    bool descending) {
  // rows.size() means no separator; only the first separator row counts.
  std::size_t separator = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].separator) {
      separator = i;
      break;
    }
  }
  std::vector<Keyed> folders;
  std::vector<std::size_t> kept;  // files above the separator, and the separator
  std::vector<Keyed> files;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].folder) {
      folders.push_back(KeyOf(rows[i], i, kind));
    } else if (i <= separator && separator < rows.size()) {
      kept.push_back(i);
    } else {
      files.push_back(KeyOf(rows[i], i, kind));
    }
  }
  SortGroup(folders, kind, descending);
  SortGroup(files, kind, descending);
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  // Folders lead whatever the direction.
  for (const Keyed& folder : folders) order.push_back(folder.index);
  order.insert(order.end(), kept.begin(), kept.end());
  for (const Keyed& file : files) order.push_back(file.index);
  return order;
}

std::optional<std::uint64_t> NumberOfText(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  // The text must start, after spaces, with a digit, so "-5" or ".5" gives nothing.
  if (pos == std::string_view::npos || !IsDigit(text[pos])) return std::nullopt;
  double value = 0.0;
  for (; pos < text.size() && (IsDigit(text[pos]) || text[pos] == ','); ++pos) {
    // Commas are skipped as thousands marks: "1,234" reads as 1234.
    if (text[pos] != ',') value = value * 10.0 + (text[pos] - '0');
  }
  // A fraction is read only when a digit follows the dot, so "12." stays 12 and the dot is what
  // UnitFactor sees, giving factor 1.
  if (pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1])) {
    double scale = 0.1;
    for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos, scale /= 10.0) {
      value += (text[pos] - '0') * scale;
    }
  }
  // Example: "1,234 KB" gives 1234 × 1024 = 1263616, and "3.5 GB" gives 3.5 × 1073741824 =
  // 3758096384.
  return static_cast<std::uint64_t>(std::llround(value * UnitFactor(text.substr(pos))));
}

std::string DateSortKey(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  // Non-digits only separate parts; at most six digit runs are taken and later ones are ignored.
  while (pos < text.size() && parts.size() < kDateParts) {
    if (!IsDigit(text[pos])) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    parts.push_back(text.substr(start, pos - start));
  }
  // A first run that is not exactly four digits, as in "5/6/2024", gives the empty key.
  if (parts.empty() || parts.front().size() != kYearDigits) return {};
  std::string key(parts.front());
  for (std::size_t i = 1; i < kDateParts; ++i) {
    const std::string_view part = i < parts.size() ? parts[i] : std::string_view("0");
    // Each later part is left-padded to two digits; a longer part is appended whole.
    if (part.size() < kPartDigits) key.append(kPartDigits - part.size(), '0');
    key.append(part);
  }
  return key;
}

}  // namespace kavo::window
