#include "search/line_filter.h"

#include <algorithm>
#include <string_view>

namespace kavo::search {

namespace {

// How often a character turns up in file names, roughly: the scan looks for the rarest
// character of a literal so that few places need a closer look.
int Commonness(char c) {
  constexpr std::string_view kByFrequency = ".etaoinsrlcdhmup_0123456789 -gfbywkvjxqz";
  const std::size_t rank = kByFrequency.find(c);
  return rank == std::string_view::npos ? 0 : static_cast<int>(kByFrequency.size() - rank);
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

std::size_t RarestCharIndex(std::string_view literal) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < literal.size(); ++i) {
    if (Commonness(literal[i]) < Commonness(literal[at])) at = i;
  }
  return at;
}

LineFilter::LineFilter(const std::vector<std::string>& literals) {
  if (literals.empty() || literals.size() > kMostProbes) return;
  for (const std::string& literal : literals) {
    if (literal.empty() || !IsAscii(literal) || literal.find('\n') != std::string::npos) {
      probes_.clear();
      return;
    }
    Probe probe;
    probe.literal = literal;
    probe.at = RarestCharIndex(literal);
    probe.lower = literal[probe.at];
    probe.upper = probe.lower >= 'a' && probe.lower <= 'z'
                      ? static_cast<char>(probe.lower - ('a' - 'A'))
                      : probe.lower;
    probes_.push_back(std::move(probe));
  }
  passAll_ = false;
}

}  // namespace kavo::search
