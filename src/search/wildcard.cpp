#include "search/wildcard.h"

#include <algorithm>

#include "platform/utf8.h"

namespace kavo::search {

namespace {

constexpr std::size_t kMaxCharBytes = 4;  // the longest UTF-8 sequence

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// True when byte `pos` starts a character: the text read from its start splits there. Only a
// continuation byte inside a well-formed sequence is not a start; the sequence's lead byte is
// at most three bytes back.
bool IsCharStart(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos >= text.size()) return true;
  if (!IsContinuation(static_cast<unsigned char>(text[pos]))) return true;
  const std::size_t low = pos >= kMaxCharBytes - 1 ? pos - (kMaxCharBytes - 1) : 0;
  for (std::size_t lead = pos; lead-- > low;) {
    if (IsContinuation(static_cast<unsigned char>(text[lead]))) continue;
    std::size_t next = lead;
    return utf8::DecodeNext(text, next) == utf8::kInvalid || next <= pos;
  }
  return true;
}

// The code point at text[pos] (kInvalid for a byte that starts no well-formed sequence), and
// pos moved past it.
char32_t NextChar(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return utf8::DecodeNext(text, pos);
}

}  // namespace

CompiledPattern::CharClass::CharClass(std::vector<Range> listed, bool negatedList)
    : ranges(std::move(listed)), negated(negatedList) {
  for (char32_t c = 0; c < ascii.size(); ++c) ascii[c] = ContainsListed(c);
}

bool CompiledPattern::CharClass::ContainsListed(char32_t c) const {
  const bool listed = std::any_of(ranges.begin(), ranges.end(),
                                  [c](const Range& r) { return c >= r.first && c <= r.last; });
  return listed != negated;
}

bool CompiledPattern::CharClass::Contains(char32_t c) const {
  if (c < ascii.size()) return ascii[c];
  if (c == utf8::kInvalid) return negated;
  return ContainsListed(c);
}

// Turns the pattern text into atoms grouped into segments between "*"s.
class CompiledPattern::Compiler {
 public:
  explicit Compiler(CompiledPattern& out) : out_(out) {}

  void Run(std::string_view pattern) {
    std::vector<Segment> raw(1);  // one per "*" + 1; empty ones come from "**" and the ends
    std::size_t i = 0;
    while (i < pattern.size()) {
      const char c = pattern[i];
      if (c == '*') {
        FlushLiteral(raw.back());
        raw.emplace_back().firstAtom = static_cast<std::uint32_t>(out_.atoms_.size());
        ++i;
      } else if (c == '?') {
        AddAtom(raw.back(), {AtomKind::kAnyChar, 0, 0}, 1, kMaxCharBytes);
        ++i;
      } else if (c == '#') {
        AddAtom(raw.back(), {AtomKind::kDigit, 0, 0}, 1, 1);
        ++i;
      } else if (c != '[' || !TakeClass(pattern, i, raw.back())) {
        pending_.push_back(c);  // an unclosed "[" lands here too: a plain "["
        ++i;
      }
    }
    FlushLiteral(raw.back());
    Finish(raw);
  }

 private:
  void AddAtom(Segment& segment, Atom atom, std::size_t minBytes, std::size_t maxBytes) {
    FlushLiteral(segment);
    if (segment.atomCount == 0) segment.firstAtom = static_cast<std::uint32_t>(out_.atoms_.size());
    out_.atoms_.push_back(atom);
    ++segment.atomCount;
    segment.minBytes += minBytes;
    segment.maxBytes += maxBytes;
    segment.literalOnly = segment.atomCount == 1 && atom.kind == AtomKind::kLiteral;
  }

  void FlushLiteral(Segment& segment) {
    if (pending_.empty()) return;
    const Atom atom{AtomKind::kLiteral, static_cast<std::uint32_t>(out_.literals_.size()),
                    static_cast<std::uint32_t>(pending_.size())};
    out_.literals_ += pending_;
    const std::size_t bytes = pending_.size();
    pending_.clear();
    AddAtom(segment, atom, bytes, bytes);
  }

  // "[...]" at pattern[i]; false (nothing taken) when no "]" closes it.
  bool TakeClass(std::string_view pattern, std::size_t& i, Segment& segment) {
    std::size_t start = i + 1;
    const bool negated = start < pattern.size() && pattern[start] == '!';
    if (negated) ++start;
    const std::size_t close = pattern.find(']', start);
    if (close == std::string_view::npos) return false;
    std::vector<Range> ranges = ListedRanges(pattern.substr(start, close - start));
    i = close + 1;
    if (ranges.empty() && !negated) return true;  // "[]" stands for nothing
    out_.classes_.emplace_back(std::move(ranges), negated);
    AddAtom(segment, {AtomKind::kClass, static_cast<std::uint32_t>(out_.classes_.size() - 1), 0}, 1,
            kMaxCharBytes);
    return true;
  }

  // "abc" -> a, b, c; "a-z" -> a..z; a "-" first or last is a plain "-".
  static std::vector<Range> ListedRanges(std::string_view list) {
    std::vector<char32_t> chars;
    for (std::size_t pos = 0; pos < list.size();) {
      const char32_t c = NextChar(list, pos);
      if (c != utf8::kInvalid) chars.push_back(c);
    }
    std::vector<Range> ranges;
    for (std::size_t k = 0; k < chars.size();) {
      if (k + 2 < chars.size() && chars[k + 1] == U'-') {
        ranges.push_back({chars[k], chars[k + 2]});  // reversed ends name nothing
        k += 3;
      } else {
        ranges.push_back({chars[k], chars[k]});
        ++k;
      }
    }
    return ranges;
  }

  void Finish(const std::vector<Segment>& raw) {
    out_.hasStar_ = raw.size() > 1;
    if (!out_.hasStar_) {
      out_.segments_ = raw;
      return;
    }
    out_.leadingStar_ = raw.front().atomCount == 0;
    out_.trailingStar_ = raw.back().atomCount == 0;
    for (const Segment& segment : raw) {
      if (segment.atomCount > 0) out_.segments_.push_back(segment);
    }
    CollectRuns();
  }

  void CollectRuns() {
    const std::size_t n = out_.segments_.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Segment& segment = out_.segments_[k];
      const bool anchoredHead = k == 0 && !out_.leadingStar_;
      const bool anchoredTail = k + 1 == n && !out_.trailingStar_;
      for (std::uint32_t a = 0; a < segment.atomCount; ++a) {
        const Atom& atom = out_.atoms_[segment.firstAtom + a];
        if (atom.kind != AtomKind::kLiteral) continue;
        if (anchoredTail) out_.tailRuns_.push_back({atom.index, atom.length});
        if (!anchoredHead && !anchoredTail && a > 0) {
          out_.innerRuns_.push_back({atom.index, atom.length});
        }
      }
    }
  }

  CompiledPattern& out_;
  std::string pending_;  // literal bytes not yet made an atom
};

CompiledPattern::CompiledPattern(std::string_view pattern) : source_(pattern) {
  Compiler(*this).Run(pattern);
}

std::size_t CompiledPattern::MatchAtom(const Atom& atom, std::string_view text,
                                       std::size_t pos) const {
  switch (atom.kind) {
    case AtomKind::kLiteral: {
      const std::string_view literal = Literal(atom);
      if (text.size() - pos < literal.size() || text.compare(pos, literal.size(), literal) != 0) {
        return std::string_view::npos;
      }
      const std::size_t end = pos + literal.size();
      return IsCharStart(text, end) ? end : std::string_view::npos;  // no half characters
    }
    case AtomKind::kAnyChar:
      if (pos >= text.size()) return std::string_view::npos;
      NextChar(text, pos);
      return pos;
    case AtomKind::kDigit:
      return pos < text.size() && text[pos] >= '0' && text[pos] <= '9' ? pos + 1
                                                                       : std::string_view::npos;
    case AtomKind::kClass: {
      if (pos >= text.size()) return std::string_view::npos;
      const char32_t c = NextChar(text, pos);
      return classes_[atom.index].Contains(c) ? pos : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// The end of the segment's match starting at `pos` (a character start), or npos. Each atom
// takes a fixed number of characters, so there is at most one way to match from a position.
std::size_t CompiledPattern::MatchAt(const Segment& segment, std::string_view text,
                                     std::size_t pos) const {
  for (std::uint32_t a = 0; a < segment.atomCount && pos != std::string_view::npos; ++a) {
    pos = MatchAtom(atoms_[segment.firstAtom + a], text, pos);
  }
  return pos;
}

// Finds the segment's leftmost match at or after `pos` and moves `pos` to its end. Leftmost
// is never worse for what follows: a match that starts earlier also ends no later.
bool CompiledPattern::FindLeftmost(const Segment& segment, std::string_view text,
                                   std::size_t& pos) const {
  const Atom& first = atoms_[segment.firstAtom];
  if (first.kind == AtomKind::kLiteral) {
    const std::string_view literal = Literal(first);
    for (std::size_t at = text.find(literal, pos); at != std::string_view::npos;
         at = text.find(literal, at + 1)) {
      if (!IsCharStart(text, at)) continue;
      const std::size_t end = MatchAt(segment, text, at);
      if (end != std::string_view::npos) {
        pos = end;
        return true;
      }
    }
    return false;
  }
  for (std::size_t at = pos; text.size() - at >= segment.minBytes;) {
    const std::size_t end = MatchAt(segment, text, at);
    if (end != std::string_view::npos) {
      pos = end;
      return true;
    }
    if (at == text.size()) break;
    NextChar(text, at);
  }
  return false;
}

// The segment matches a part of `text` that starts at or after `from` and ends the text.
bool CompiledPattern::MatchesEnding(const Segment& segment, std::string_view text,
                                    std::size_t from) const {
  if (from > text.size() || text.size() - from < segment.minBytes) return false;
  if (segment.literalOnly) {  // "*.mp3": one comparison at the end
    const std::size_t at = text.size() - segment.minBytes;
    return text.ends_with(Literal(atoms_[segment.firstAtom])) && IsCharStart(text, at);
  }
  std::size_t at = text.size() - std::min(text.size() - from, segment.maxBytes);
  for (; text.size() - at >= segment.minBytes; ++at) {
    if (IsCharStart(text, at) && MatchAt(segment, text, at) == text.size()) return true;
  }
  return false;
}

// Places the first `count` segments in turn (the first one at the start unless the pattern
// begins with "*"); `pos` ends after the last one placed.
bool CompiledPattern::PlaceLeadingSegments(std::string_view text, std::size_t count,
                                           std::size_t& pos) const {
  pos = 0;
  std::size_t k = 0;
  if (!leadingStar_ && count > 0) {
    pos = MatchAt(segments_[0], text, 0);
    if (pos == std::string_view::npos) return false;
    k = 1;
  }
  for (; k < count; ++k) {
    if (!FindLeftmost(segments_[k], text, pos)) return false;
  }
  return true;
}

bool CompiledPattern::AllRunsOccur(const std::vector<Run>& runs, std::string_view text) const {
  return std::all_of(runs.begin(), runs.end(), [&](const Run& run) {
    return text.find(Literal(run)) != std::string_view::npos;
  });
}

bool CompiledPattern::Matches(std::string_view text) const {
  if (!hasStar_) return MatchAt(segments_.front(), text, 0) == text.size();
  if (!AllRunsOccur(innerRuns_, text)) return false;
  const std::size_t n = segments_.size();
  std::size_t pos = 0;
  if (!PlaceLeadingSegments(text, trailingStar_ ? n : n - 1, pos)) return false;
  return trailingStar_ || MatchesEnding(segments_.back(), text, pos);
}

bool CompiledPattern::MatchesSomePrefixBefore(std::string_view line, char end) const {
  if (!hasStar_) {
    const std::size_t stop = MatchAt(segments_.front(), line, 0);
    return stop < line.size() && line[stop] == end;
  }
  if (!AllRunsOccur(innerRuns_, line)) return false;
  const std::size_t n = segments_.size();
  std::size_t pos = 0;
  if (trailingStar_) {
    return PlaceLeadingSegments(line, n, pos) && line.find(end, pos) != std::string_view::npos;
  }
  if (!AllRunsOccur(tailRuns_, line) || !PlaceLeadingSegments(line, n - 1, pos)) return false;
  const Segment& last = segments_.back();
  for (std::size_t stop = line.find(end, pos + last.minBytes); stop != std::string_view::npos;
       stop = line.find(end, stop + 1)) {
    if (MatchesEnding(last, line.substr(0, stop), pos)) return true;
  }
  return false;
}

bool MatchesWildcard(std::string_view pattern, std::string_view text) {
  return CompiledPattern(pattern).Matches(text);
}

}  // namespace kavo::search
