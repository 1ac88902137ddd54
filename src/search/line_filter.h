// Walks the lines of a large record file and tells which ones hold any of a few required
// literals (ignoring ASCII case), in one pass over the bytes: most lines of an image hold no
// candidate for a search, and for those only the 4-character prefix is read. This is what
// keeps a search of a million-entry image near memory speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavo::search {

// The index of the character of `literal` that turns up least often in file names: searching
// for it first leaves the fewest places to compare.
std::size_t RarestCharIndex(std::string_view literal);

class LineFilter {
 public:
  static constexpr std::size_t kMostProbes = 4;  // each costs a compare per 16 bytes

  // Lines must hold one of `literals` (ASCII, already lower case). No literals, or a literal
  // that is empty or not ASCII, lets every line through.
  explicit LineFilter(const std::vector<std::string>& literals);

  bool PassesEverything() const { return passAll_; }

  // Calls onLine(line, candidate) for every line of `text` in order ("\n"-separated, a final
  // "\r" removed). onLine returns false to stop.
  template <typename OnLine>
  void ForEachLine(std::string_view text, OnLine&& onLine) const;

 private:
  struct Probe {
    std::string literal;
    std::size_t at = 0;  // the literal's rarest character, which the scan looks for
    char lower = 0;
    char upper = 0;
  };

  bool HoldsLiteralAt(std::string_view text, std::size_t pos, char c) const;
  static bool FlushLine(std::string_view text, std::size_t start, std::size_t end, bool candidate,
                        auto& onLine) {
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return onLine(line, candidate);
  }

  std::vector<Probe> probes_;
  bool passAll_ = true;
};

inline bool LineFilter::HoldsLiteralAt(std::string_view text, std::size_t pos, char c) const {
  for (const Probe& probe : probes_) {
    if (c != probe.lower && c != probe.upper) continue;
    if (pos < probe.at || pos - probe.at + probe.literal.size() > text.size()) continue;
    const char* start = text.data() + (pos - probe.at);
    bool same = true;
    for (std::size_t i = 0; i < probe.literal.size() && same; ++i) {
      char t = start[i];
      if (t >= 'A' && t <= 'Z') t = static_cast<char>(t + ('a' - 'A'));
      same = t == probe.literal[i];
    }
    if (same) return true;
  }
  return false;
}

template <typename OnLine>
void LineFilter::ForEachLine(std::string_view text, OnLine&& onLine) const {
  std::size_t lineStart = 0;
  bool candidate = passAll_;
  std::size_t pos = 0;
  // Handles one byte of interest: a line end, or a probe character.
  const auto visit = [&](std::size_t i) {
    const char c = text[i];
    if (c == '\n') {
      if (!FlushLine(text, lineStart, i, candidate, onLine)) return false;
      lineStart = i + 1;
      candidate = passAll_;
    } else if (!candidate && HoldsLiteralAt(text, i, c)) {
      candidate = true;
    }
    return true;
  };
#if defined(__SSE2__)
  __m128i wanted[1 + 2 * kMostProbes];
  std::size_t wantedCount = 0;
  wanted[wantedCount++] = _mm_set1_epi8('\n');
  if (!passAll_) {
    for (const Probe& probe : probes_) {
      wanted[wantedCount++] = _mm_set1_epi8(probe.lower);
      if (probe.upper != probe.lower) wanted[wantedCount++] = _mm_set1_epi8(probe.upper);
    }
  }
  for (; pos + 16 <= text.size(); pos += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    __m128i hits = _mm_setzero_si128();
    for (std::size_t w = 0; w < wantedCount; ++w) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted[w]));
    }
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      if (!visit(pos + static_cast<std::size_t>(__builtin_ctz(mask)))) return;
    }
  }
#endif
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\n' || !passAll_) {
      if (!visit(pos)) return;
    }
  }
  if (lineStart < text.size()) FlushLine(text, lineStart, text.size(), candidate, onLine);
}

}  // namespace kavo::search
