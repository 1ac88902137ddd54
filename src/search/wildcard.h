// Wildcard comparison ("like") of whole texts, the test every search runs against every name.
//
// Pattern syntax: "*" any run of characters (also none), "?" any one character, "#" one ASCII
// digit, "[abc]" one of the listed characters, "[a-z]" a range, "[!abc]" any character not
// listed. Inside brackets "*", "?" and "#" stand for themselves, and "-" first or last in the
// list is a plain "-". Every other character stands for itself; the comparison is exact, so
// callers fold both sides to lower case first (text::Fold).
//
// Decisions where other "like" dialects differ or fail:
// - A "[" without a closing "]" is a plain "[" ("song [live" finds "song [live").
// - "[]" is an empty list and stands for no character ("a[]b" matches "ab"); "[!]" matches any
//   one character.
// - A range whose ends are reversed ("[z-a]") names no character.
// - A character is a UTF-8 code point. A byte that starts no well-formed sequence counts as one
//   character of its own; it matches "?" and "[!...]", never a listed character.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::search {

// A pattern compiled once and matched against many texts. Matching never allocates and never
// backtracks over more than one "*" at a time: the pattern is kept as the segments between its
// "*"s, each found at its leftmost place in turn (which is always enough, as each segment
// spans a fixed number of characters). Literal segments are found with a plain substring
// search, so "*.mp3", "*rare*" and "report*" cost one memcmp/memmem per text.
class CompiledPattern {
 public:
  CompiledPattern() : CompiledPattern(std::string_view()) {}  // matches only the empty text
  explicit CompiledPattern(std::string_view pattern);

  const std::string& Source() const { return source_; }

  // The whole text matches the pattern.
  bool Matches(std::string_view text) const;

  // Some prefix of `line` that is directly followed by an `end` character matches: the test
  // `line like pattern + end + "*"`. The lookup runs it on whole folder lines ("name>value|
  // name>value|...") to pass over lines that cannot hold a match; the prefix may span several
  // entries, so a true answer is only a hint. Before trying positions, every literal run the
  // match needs is looked up in the line once.
  bool MatchesSomePrefixBefore(std::string_view line, char end) const;

 private:
  enum class AtomKind : std::uint8_t { kLiteral, kAnyChar, kDigit, kClass };
  struct Atom {
    AtomKind kind;
    std::uint32_t index;   // literal: offset into literals_; class: index into classes_
    std::uint32_t length;  // literal: bytes
  };
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct CharClass {
    CharClass(std::vector<Range> listed, bool negatedList);
    std::vector<Range> ranges;
    bool negated = false;
    std::bitset<128> ascii;  // the answer for every ASCII character, taken out of `ranges`
    bool Contains(char32_t c) const;
    bool ContainsListed(char32_t c) const;
  };
  // The atoms between two "*"s (or a pattern end).
  struct Segment {
    std::uint32_t firstAtom = 0;
    std::uint32_t atomCount = 0;
    std::size_t minBytes = 0;  // the fewest bytes a match spans
    std::size_t maxBytes = 0;  // the most
    bool literalOnly = true;   // one literal atom (or none): found by substring search
  };
  struct Run {
    std::uint32_t offset;
    std::uint32_t length;
  };

  class Compiler;

  std::string_view Literal(const Atom& atom) const {
    return std::string_view(literals_).substr(atom.index, atom.length);
  }
  std::string_view Literal(const Run& run) const {
    return std::string_view(literals_).substr(run.offset, run.length);
  }
  std::size_t MatchAt(const Segment& segment, std::string_view text, std::size_t pos) const;
  std::size_t MatchAtom(const Atom& atom, std::string_view text, std::size_t pos) const;
  bool FindLeftmost(const Segment& segment, std::string_view text, std::size_t& pos) const;
  bool MatchesEnding(const Segment& segment, std::string_view text, std::size_t from) const;
  bool PlaceLeadingSegments(std::string_view text, std::size_t count, std::size_t& pos) const;
  bool AllRunsOccur(const std::vector<Run>& runs, std::string_view text) const;

  std::string source_;
  std::string literals_;  // the literal bytes of all atoms, back to back
  std::vector<Atom> atoms_;
  std::vector<CharClass> classes_;
  std::vector<Segment> segments_;
  bool hasStar_ = false;       // without one, segments_ holds exactly one segment
  bool leadingStar_ = false;   // segments_.front() may start anywhere
  bool trailingStar_ = false;  // segments_.back() may end anywhere
  // Literal runs inside segments that the segment search does not look up first; one failed
  // lookup rules a text out before any position is tried.
  std::vector<Run> innerRuns_;
  // The literal runs of the last segment when it must end the matched prefix: the prefix test
  // looks them up once per line instead of trying every end character.
  std::vector<Run> tailRuns_;
};

// One-off comparison (compiles the pattern on every call).
bool MatchesWildcard(std::string_view pattern, std::string_view text);

}  // namespace kavo::search
