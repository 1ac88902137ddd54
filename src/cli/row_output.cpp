#include "cli/row_output.h"

#include <algorithm>
#include <ostream>

#include "platform/utf8.h"

namespace kavo::cli {

namespace {

constexpr std::size_t kColumnGap = 2;

std::size_t DisplayWidth(std::string_view cell) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < cell.size(); ++width) utf8::DecodeNext(cell, pos);
  return width;
}

std::vector<std::size_t> ColumnWidths(const Row& header, const std::vector<Row>& rows) {
  std::vector<std::size_t> widths(header.size(), 0);
  auto widen = [&widths](const Row& row) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(EscapeCell(row[i])));
    }
  };
  widen(header);
  for (const Row& row : rows) widen(row);
  return widths;
}

void WriteAligned(std::ostream& out, const Row& row, const std::vector<std::size_t>& widths) {
  // Pad only up to the last non-empty cell: no trailing blanks, and a cell's own blanks stay.
  std::size_t used = row.size();
  while (used > 0 && row[used - 1].empty()) --used;
  for (std::size_t i = 0; i < used; ++i) {
    const std::string cell = EscapeCell(row[i]);
    out << cell;
    if (i + 1 < used) out << std::string(widths[i] - DisplayWidth(cell) + kColumnGap, ' ');
  }
  out << "\n";
}

}  // namespace

std::string EscapeCell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (const char ch : cell) {
    switch (ch) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

void WriteRows(std::ostream& out, bool tsv, const Row& header, const std::vector<Row>& rows) {
  if (tsv) {
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out << (i > 0 ? "\t" : "") << EscapeCell(row[i]);
      out << "\n";
    }
    return;
  }
  const std::vector<std::size_t> widths = ColumnWidths(header, rows);
  WriteAligned(out, header, widths);
  for (const Row& row : rows) WriteAligned(out, row, widths);
}

}  // namespace kavo::cli
