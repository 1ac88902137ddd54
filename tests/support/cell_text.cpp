/*
 * Turns an escaped cell back into its text in one pass, copying plain characters and decoding each
 * backslash escape.
 */
#include "support/cell_text.h"

namespace kavo::testing_support {

std::string UnescapeCell(std::string_view cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      out.push_back(cell[i]);
      continue;
    }
    // A backslash at the very end makes at() throw std::out_of_range.
    const char next = cell.at(++i);
    if (next == 'x') {
      out.push_back(static_cast<char>(std::stoi(std::string(cell.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next);
    }
  }
  return out;
}

}  // namespace kavo::testing_support
