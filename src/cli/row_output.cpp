#include "cli/row_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "platform/utf8.h"

namespace kavo::cli {

namespace {

constexpr std::size_t kColumnGap = 2;
constexpr char32_t kStandInBase = 0xF000;  // as the logical name mapping
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsControl(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return byte < 0x20 || byte == 0x7F;
}

// Called only for control bytes and, in kText, backslashes. A byte such as 0x01 becomes "\x01".
void AppendEscaped(std::string& out, char ch) {
  switch (ch) {
    case '\\':
      out += "\\\\";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(ch);
  out += "\\x";
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0xF]);
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether a byte of `word` is below `limit` (at most 0x80): exact, as a borrow only runs on
// past a byte that is below the limit itself.
bool HasByteBelow(std::uint64_t word, std::uint64_t limit) {
  // Example with limit 0x20: byte 0x1F minus 0x20 borrows to 0xFF, and ~0x1F keeps the high bit,
  // so it is found. Byte 0x41 gives 0x21, with no high bit, so it is not.
  return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}

bool HasByte(std::uint64_t word, unsigned char byte) {
  // XOR makes each byte equal to `byte` zero, and then a byte below 1 is a zero byte.
  return HasByteBelow(word ^ (kEveryByte * byte), 1);
}

// Applies the same test as the byte-by-byte tail of IsPlainCell, eight bytes at once.
bool IsPlainWord(std::uint64_t word, CellKind kind) {
  if (HasByteBelow(word, 0x20) || HasByte(word, 0x7F)) return false;
  return kind != CellKind::kText || !HasByte(word, '\\');
}

CellKind KindOf(const std::vector<CellKind>& kinds, std::size_t column) {
  return column < kinds.size() ? kinds[column] : CellKind::kText;
}

// Each decoded UTF-8 sequence counts as one column.
std::size_t DisplayWidth(std::string_view cell) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < cell.size(); ++width) utf8::DecodeNext(cell, pos);
  return width;
}

std::vector<std::size_t> ColumnWidths(const Row& header, const std::vector<Row>& rows,
                                      const std::vector<CellKind>& kinds) {
  std::vector<std::size_t> widths(header.size(), 0);
  auto widen = [&widths](const Row& row, const std::vector<CellKind>& rowKinds) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(EscapeCell(row[i], KindOf(rowKinds, i))));
    }
  };
  // The header is measured with no kinds, so its cells are treated as kText.
  widen(header, {});
  for (const Row& row : rows) widen(row, kinds);
  return widths;
}

void WriteAligned(std::ostream& out, const Row& row, const std::vector<std::size_t>& widths,
                  const std::vector<CellKind>& kinds) {
  // Pad only up to the last non-empty cell: no trailing blanks, and a cell's own blanks stay.
  std::size_t used = row.size();
  while (used > 0 && row[used - 1].empty()) --used;
  for (std::size_t i = 0; i < used; ++i) {
    const std::string cell = EscapeCell(row[i], KindOf(kinds, i));
    out << cell;
    // widths[i] is never below this cell's width, because ColumnWidths measured the same escaped
    // text. Width 5 and cell "ab" give 3 + 2 blanks.
    if (i + 1 < used) out << std::string(widths[i] - DisplayWidth(cell) + kColumnGap, ' ');
  }
  out << "\n";
}

}  // namespace

bool IsPlainCell(std::string_view cell, CellKind kind) {
  // Every row's cells pass here: eight bytes at a time, then the tail byte by byte.
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= cell.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, cell.data() + at, sizeof word);
    if (!IsPlainWord(word, kind)) return false;
  }
  for (; at < cell.size(); ++at) {
    if (IsControl(cell[at]) || (cell[at] == '\\' && kind == CellKind::kText)) return false;
  }
  return true;
}

// In a logical path a control byte becomes the character U+F000 plus the byte, and "\" stays as it
// is. In kText a tab becomes "\t" and "\" becomes "\\".
std::string EscapeCell(std::string_view cell, CellKind kind) {
  if (IsPlainCell(cell, kind)) return std::string(cell);
  std::string out;
  out.reserve(cell.size() + 8);
  for (const char ch : cell) {
    if (kind == CellKind::kLogicalPath && IsControl(ch)) {
      utf8::Append(out, kStandInBase + static_cast<unsigned char>(ch));
    } else if (IsControl(ch) || (ch == '\\' && kind == CellKind::kText)) {
      AppendEscaped(out, ch);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

void WriteRows(std::ostream& out, bool tsv, const Row& header, const std::vector<Row>& rows,
               const std::vector<CellKind>& kinds) {
  // The TSV form has no header and no padding, and cells are escaped the same way as in the
  // aligned form.
  if (tsv) {
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        out << (i > 0 ? "\t" : "") << EscapeCell(row[i], KindOf(kinds, i));
      }
      out << "\n";
    }
    return;
  }
  const std::vector<std::size_t> widths = ColumnWidths(header, rows, kinds);
  WriteAligned(out, header, widths, {});
  for (const Row& row : rows) WriteAligned(out, row, widths, kinds);
}

}  // namespace kavo::cli
