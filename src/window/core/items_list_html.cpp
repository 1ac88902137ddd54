/*
 * Builds the HTML export of the item list. The first line is the header row built from the column
 * titles, then comes one table row per item, and the closing tags sit on a final line; every line
 * ends in CRLF. Each cell text passes through Escaped before it goes into markup, and ItemLine
 * strips shortened-path tails from the finished row. ItemsListFileName works out the offered file
 * name on its own, apart from the table.
 */
#include "window/core/items_list_html.h"

namespace kavo::window {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kShortenedTail = "\\ ...";

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string WithoutShortenedTails(std::string line) {
  // After an erase the search resumes at the same position, so back-to-back tails are all removed.
  for (std::size_t at = line.find(kShortenedTail); at != std::string::npos;
       at = line.find(kShortenedTail, at)) {
    line.erase(at, kShortenedTail.size());
  }
  return line;
}

std::string HeaderLine(const std::vector<std::string>& headers) {
  std::string line = "<html><body><table border=1><tr>";
  for (const std::string& header : headers) line += "<th>" + Escaped(header) + "</th>";
  return line + "</tr>";
}

std::string ItemLine(const std::vector<std::string>& cells) {
  // The first cell, the name, gets no trailing "&nbsp;"; an empty cell list still yields one empty
  // cell.
  std::string line =
      "<tr><td>" + (cells.empty() ? std::string() : Escaped(cells.front())) + "</td>";
  for (std::size_t column = 1; column < cells.size(); ++column) {
    line += "<td>" + Escaped(cells[column]) + "&nbsp;</td>";
  }
  return WithoutShortenedTails(line + "</tr>");
}

}  // namespace

std::string ItemsListHtml(const std::vector<std::string>& headers,
                          const std::vector<std::vector<std::string>>& rows) {
  std::string html = HeaderLine(headers);
  html += kLineEnd;
  for (const std::vector<std::string>& cells : rows) {
    html += ItemLine(cells);
    html += kLineEnd;
  }
  html += "</table></body></html>";
  html += kLineEnd;
  return html;
}

std::string ItemsListFileName(bool searchResults, std::string_view searchText,
                              std::string_view folderName) {
  std::string name = searchResults ? "Search results for " + std::string(searchText)
                                   : "Item list for " + std::string(folderName);
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  return name + ".htm";
}

}  // namespace kavo::window
