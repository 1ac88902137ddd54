/*
 * Checks ItemsListHtml, which writes a bordered HTML table with a header row of th cells, one row
 * per item and CRLF line ends. It also checks ItemsListFileName, which proposes the save name.
 * Every cell after the first gets a trailing &nbsp;, so empty cells keep their borders.
 */
#include "window/core/items_list_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

TEST(ItemsListHtmlTest, HeaderRowItemRowsAndClosingLine) {
  const std::string html = ItemsListHtml(
      {"Name", " Size", "Type"}, {{"a.txt", "1 KB", "Text Document"}, {"sub", "", "Folder"}});
  EXPECT_EQ(html,
            "<html><body><table border=1><tr><th>Name</th><th> Size</th><th>Type</th></tr>\r\n"
            "<tr><td>a.txt</td><td>1 KB&nbsp;</td><td>Text Document&nbsp;</td></tr>\r\n"
            "<tr><td>sub</td><td>&nbsp;</td><td>Folder&nbsp;</td></tr>\r\n"
            "</table></body></html>\r\n");
}

TEST(ItemsListHtmlTest, TextsAreEscapedAndShortenedTailsDropped) {
  struct Case {
    std::vector<std::string> cells;
    const char* line;
  };
  const Case cases[] = {
      {{"a<b>&c.txt"}, "<tr><td>a&lt;b&gt;&amp;c.txt</td></tr>"},
      {{"x", "say \"hi\""}, "<tr><td>x</td><td>say &quot;hi&quot;&nbsp;</td></tr>"},
      {{"y", "D:\\long\\ ..."}, "<tr><td>y</td><td>D:\\long&nbsp;</td></tr>"},
      {{"z", "A\\ ...B\\ ..."}, "<tr><td>z</td><td>AB&nbsp;</td></tr>"},
      // A name that merely looks like an entity stays visible as typed.
      {{"&nbsp;"}, "<tr><td>&amp;nbsp;</td></tr>"},
  };
  for (const Case& c : cases) {
    const std::string html = ItemsListHtml({"Name"}, {c.cells});
    // Searches for the row together with its CRLF, so a row that lost its line end fails.
    EXPECT_NE(html.find(std::string(c.line) + "\r\n"), std::string::npos) << html;
  }
}

TEST(ItemsListHtmlTest, ProposedFileName) {
  // Search results are named after the pattern, and item lists after the folder. Slashes and
  // backslashes in the pattern become underscores.
  EXPECT_EQ(ItemsListFileName(false, "", "Pictures"), "Item list for Pictures.htm");
  EXPECT_EQ(ItemsListFileName(true, "*.jpg", "Pictures"), "Search results for *.jpg.htm");
  EXPECT_EQ(ItemsListFileName(true, "a/b\\c", ""), "Search results for a_b_c.htm");
}

}  // namespace
}  // namespace kavo::window
