/*
 * Table-driven tests pin down how search box text becomes wildcard patterns. PlainExpansion wraps
 * each term in stars, with ';' as Or and '+' as And. SmartExpansion adds extension runs and
 * filter-description forms under two switches. SplitPatterns cuts an expansion at semicolons, and
 * MatchesWildcard confirms the pieces find the names a person meant. LogicalSearchText maps
 * characters a Windows name cannot hold while keeping pattern syntax, and SearchBoxPatterns trims,
 * lowers, maps and expands in one call.
 */
#include "search/search_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/wildcard.h"

namespace kavo::search {
namespace {

// One row: the typed text, the expansion it must give, and a reason that SCOPED_TRACE prints so a
// failing row names itself among the others sharing one test.
struct PlainCase {
  const char* text;
  const char* expanded;
  const char* why;
};

// The last row shows the thinning: "**x" gains a star on each side to give "***x*", and a single
// pass turns the triple into a double, giving "**x*"; a second pass is not made.
constexpr PlainCase kPlainCases[] = {
    {"mp3", "*mp3*", "one word: contained anywhere"},
    {"\"report\"", "report", "a quoted word: the whole text"},
    {"a;b+c", "*a*;*b*+*c*", "; is Or, + is And"},
    {"abc;\"def\"", "*abc*;def", "quotes drop the stars on their side only"},
    {"\"abc\";def", "abc;*def*", "quoted first term"},
    {"\"ab\"c", "ab\"c*", "a quote not beside a star stays"},
    {"", "*", "an empty box passes everything"},
    {"   ", "*", "blanks alone are empty"},
    {"  two words ", "*two words*", "outer blanks trimmed, inner kept"},
    {"a;;b", "*a*;*;*b*", "an empty alternative becomes *"},
    {"*x*", "*x*", "typed stars melt into the added ones"},
    {"**x", "**x*", "one pass thins a triple star to a double (same names)"},
};

TEST(PlainExpansionTest, Rows) {
  for (const PlainCase& c : kPlainCases) {
    // Every row runs inside one test, so the trace is what tells which row failed.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(PlainExpansion(c.text), c.expanded) << "text \"" << c.text << "\"";
  }
}

// Same shape as PlainCase plus the two switches passed straight to SmartExpansion.
struct SmartCase {
  const char* text;
  bool wildCards;
  bool smartExtensions;
  const char* expanded;
  const char* why;
};

// Extension runs after a dot: up to five characters stay one extension (".html", ".jpegs"), while
// longer runs are cut into threes, as in ".mpegts" giving "mpe" and "gts", with a shorter last
// piece allowed (".mp3wmaog" ends in "og"). The name part before the first dot is repeated in
// front of each piece.
constexpr SmartCase kSmartCases[] = {
    {"abc", true, true, "*abc*", "a word anywhere in a name"},
    {"abc;def", true, true, "*abc*;*def*", "alternatives each wrapped"},
    {".mp3", true, true, "*.mp3", "an extension: no star after it"},
    {"song.mp3", true, true, "*song*.mp3*", "a name with an extension keeps its closing star"},
    {".mp3wma", true, true, "*.mp3;*.wma", "run of extensions split"},
    {"song.mp3wmaogg", true, true, "*song*.mp3;*song*.wma;*song*.ogg",
     "name and extension run: the name part repeats"},
    {".mp3wmaog", true, true, "*.mp3;*.wma;*.og", "the last piece may be shorter"},
    {".html", true, true, "*.html", "five characters are one extension"},
    {".jpegs", true, true, "*.jpegs", "five characters are still one"},
    {".mpegts", true, true, "*.mpe;*.gts", "six characters are read as two extensions"},
    {"music (*.mp3;*.wma)", true, true, "**.mp3;**.wma",
     "filter description: its patterns, a triple star thinned once"},
    {"web pages(.htm;.html;.asp)", true, true, "*.htm;*.html;*.asp",
     "search box group: extensions only"},
    {"office documents(.doc;.rtf;.xls;.ppt)", true, true, "*.doc;*.rtf;*.xls;*.ppt",
     "another group"},
    {"music (*.mp3;*.wma)", false, true, "*.mp3;*.wma", "filter description, no wild cards"},
    {"*.*", false, true, "*.*", "wild cards off: left alone"},
    {"*.*", true, true, "**.*", "wild cards on: one pass leaves a double star"},
    {"abc", false, true, "abc", "wild cards off: exact name"},
    {"abc;def", false, false, "abc;def", "both off: the text itself"},
    {".mp3wma", true, false, "*.mp3wma", "smart extensions off: one odd extension"},
    {".mp3wma", false, true, ".mp3;.wma", "smart extensions without wild cards"},
    {"a.b.mp3wma", true, true, "*a*.mp3;*a*.wma", "the name part ends at the first dot"},
    {"", true, true, "*", "empty text"},
    {"report 2024", true, true, "*report 2024*", "blanks are part of the term"},
    {"x(a.b;c.d)", true, true, "*a*.b;*c*.d", "filter form with terms that are names"},
    {"(1)", true, true, "*(1)*", "parentheses without the filter form"},
};

TEST(SmartExpansionTest, Rows) {
  for (const SmartCase& c : kSmartCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SmartExpansion(c.text, c.wildCards, c.smartExtensions), c.expanded)
        << "text \"" << c.text << "\" wild cards " << c.wildCards << " smart " << c.smartExtensions;
  }
}

// Checks meaning rather than text: ".mp3wma" must find "song.wma" but not "song.mp3wma", because
// the split drops the literal run.
TEST(SmartExpansionTest, ExpandedPatternsFindWhatThePersonMeant) {
  struct Row {
    const char* text;
    const char* name;
    bool found;
  };
  const Row rows[] = {
      {".mp3wma", "song.wma", true},
      {".mp3wma", "song.mp3wma", false},
      {"song.mp3", "my song (1).mp3", true},
      {"song.mp3", "song.mp3.bak", true},
      {"song.mp3", "song.mp4", false},
      {"*.*", "readme", false},
      {"*.*", "a.b", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " vs " + row.name);
    bool found = false;
    // Both switches on; a name counts as found if any one split pattern matches it.
    for (const std::string& pattern : SplitPatterns(SmartExpansion(row.text, true, true))) {
      // Short-circuits, so MatchesWildcard is not called once a pattern has matched.
      found = found || MatchesWildcard(pattern, row.name);
    }
    EXPECT_EQ(found, row.found);
  }
}

// Only ';' separates: '+' stays inside its piece, empty and trailing pieces are kept, and an empty
// text gives no piece at all while "*" gives one.
TEST(SplitPatternsTest, SplitsAtEverySemicolon) {
  EXPECT_EQ(SplitPatterns("*a*;*b*+*c*"), (std::vector<std::string>{"*a*", "*b*+*c*"}));
  EXPECT_EQ(SplitPatterns("*"), (std::vector<std::string>{"*"}));
  EXPECT_EQ(SplitPatterns("a;;b;"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_TRUE(SplitPatterns("").empty());
}

}  // namespace
}  // namespace kavo::search

namespace kavo::search {
namespace {

// Characters a Windows name cannot hold are stored as U+F000 + their code; a typed text maps
// them the same way, keeping the pattern syntax around them.
TEST(LogicalSearchTextTest, MapsNameCharactersAndKeepsPatternSyntax) {
  struct Row {
    const char* text;
    const char* logical;
    const char* why;
  };
  // Inside a closed [...] list, '?', '*' and '|' are mapped as characters; an unclosed '[' stays
  // plain. In "a[*;b]?" the ';' ends the pattern before ']' is reached, so no list forms there.
  const Row rows[] = {
      {"pipe|name", "pipe\uF07Cname", "| is a name character here"},
      {"a<b>c:d\"e\\f", "a\uF03Cb\uF03Ec\uF03Ad\uF022e\uF05Cf", "every forbidden character"},
      {"a*b?c;d#e", "a*b?c;d#e", "wildcards, the list separator and # keep their meaning"},
      {"what[?*|].txt", "what[\uF03F\uF02A\uF07C].txt", "inside a list they are characters"},
      {"[!|]x[", "[!\uF07C]x[", "a negated list; an unclosed [ is plain"},
      {"x[|", "x[\uF07C", "the unclosed list's text is mapped as outside one"},
      {"a[*;b]?", "a[*;b]?", "a list ends with its pattern: \";\" comes first"},
      {"Été", "Été", "other characters stay"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LogicalSearchText(row.text), row.logical) << row.why;
  }
  // The outer blanks are trimmed, the text is lowered and mapped, and it is then wrapped like a
  // plain word.
  EXPECT_EQ(SearchBoxPatterns("  Pipe|Name ", true, true), "*pipe\uF07Cname*");
}

}  // namespace
}  // namespace kavo::search
