// Printing result rows: aligned columns for people, tab-separated rows for scripts (--tsv).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::cli {

using Row = std::vector<std::string>;

// How a cell is written so that a row is one line and reads back to exactly one text:
// - kText (names, values, host paths): "\" becomes "\\", TAB "\t", LF "\n", CR "\r", and the
//   other control characters (below 0x20, and 0x7F) "\xHH" with two upper-case hex digits.
// - kLogicalPath ("C:\..."): "\" is the separator and stays single. A logical name holds no
//   "\" and no control character (the name mapping shows stand-ins, U+F000 + the code, as the
//   window does); a control character that still gets here is shown with that stand-in.
enum class CellKind { kText, kLogicalPath };

std::string EscapeCell(std::string_view cell, CellKind kind = CellKind::kText);
// True when EscapeCell would give the cell back unchanged.
bool IsPlainCell(std::string_view cell, CellKind kind);

// With `tsv`: the cells joined by TAB, one row a line, no header. Otherwise the header and
// the rows in columns padded with blanks to the widest cell (counted in characters). `kinds`
// gives the kind of each column; columns past its end are kText.
void WriteRows(std::ostream& out, bool tsv, const Row& header, const std::vector<Row>& rows,
               const std::vector<CellKind>& kinds = {});

}  // namespace kavo::cli
