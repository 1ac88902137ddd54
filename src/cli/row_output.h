// Printing result rows: aligned columns for people, tab-separated rows for scripts (--tsv).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::cli {

using Row = std::vector<std::string>;

// A cell on one line: CR, LF and TAB become the two characters \r, \n and \t. A backslash is
// left as it is (keys and paths are full of them), so the escape is for reading, not for
// exact round trips; `record get` without --tsv prints a value's exact bytes.
std::string EscapeCell(std::string_view cell);

// With `tsv`: the cells joined by TAB, one row a line, no header. Otherwise the header and
// the rows in columns padded with blanks to the widest cell (counted in characters).
void WriteRows(std::ostream& out, bool tsv, const Row& header, const std::vector<Row>& rows);

}  // namespace kavo::cli
