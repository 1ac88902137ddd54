#include "search/search_patterns.h"

#include "platform/paths.h"
#include "search/wildcard.h"
#include "storage/text.h"

namespace kavo::search {

namespace {

// Every occurrence of `from`, in one left-to-right pass that never looks at replaced text
// again: "***" with "**" -> "*" gives "**".
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, pos)) {
    out.append(text.substr(pos, at - pos)).append(to);
    pos = at + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "description (patterns)" as a file-type filter writes it. The patterns are those after the
// first "(" (descriptions of our own filters hold none).
bool IsFilterDescription(std::string_view text, std::string_view& patterns) {
  static const CompiledPattern kFilterForm("*(*.*;*.*)");
  if (!kFilterForm.Matches(text)) return false;
  const std::size_t open = text.find('(');
  patterns = text.substr(open + 1, text.size() - open - 2);
  return true;
}

// "h.mp3wmaogg" -> "h.mp3;h.wma;h.ogg" when the last extension is a run of more than five
// characters (not counting "*"); anything else is returned as it is.
std::string SplitExtensionRun(const std::string& text) {
  const std::size_t lastDot = text.rfind('.');
  if (lastDot == std::string::npos) return text;
  const std::string run = ReplaceAll(std::string_view(text).substr(lastDot + 1), "*", "");
  constexpr std::size_t kLongestSingleExtension = 5;
  constexpr std::size_t kPieceChars = 3;
  if (run.size() <= kLongestSingleExtension) return text;
  const std::string_view head = std::string_view(text).substr(0, text.find('.'));
  std::string out;
  for (std::size_t at = 0; at < run.size(); at += kPieceChars) {
    if (at > 0) out += ';';
    out.append(head).append(".").append(run, at, kPieceChars);
  }
  return out;
}

}  // namespace

std::string PlainExpansion(std::string_view text) {
  std::string out = ReplaceAll(ReplaceAll(TrimBlanks(text), ";", "*;*"), "+", "*+*");
  out = "*" + out + "*";
  out = ReplaceAll(ReplaceAll(out, "\"*", ""), "*\"", "");  // quoted terms: no "*" at the quote
  return ReplaceAll(out, "**", "*");
}

std::string SmartExpansion(std::string_view text, bool wildCards, bool smartExtensions) {
  std::string_view patterns = text;
  std::string_view around = "*";  // what wraps each term
  if (IsFilterDescription(text, patterns) || text.empty() || text.starts_with('.')) around = "";
  std::string out(patterns);
  if (wildCards) {
    out = "*" + ReplaceAll(out, ";", std::string(around) + ";*") + std::string(around);
    out = ReplaceAll(out, ".", "*.");
  }
  if (smartExtensions) out = SplitExtensionRun(out);
  return ReplaceAll(out, "**", "*");
}

namespace {

// One pattern of a list (no ";"): mapped around and inside its bracket lists.
std::string LogicalPattern(std::string_view pattern) {
  constexpr std::string_view kWildcards = "*?";
  std::string out;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::size_t open = pattern.find('[', pos);
    out += platform::HostTextToLogical(pattern.substr(pos, open - pos), kWildcards);
    if (open == std::string_view::npos) break;
    // As the wildcard compiler reads a list: "[", an optional "!", then up to the next "]".
    std::size_t listStart = open + 1;
    if (listStart < pattern.size() && pattern[listStart] == '!') ++listStart;
    const std::size_t close = pattern.find(']', listStart);
    if (close == std::string_view::npos) {
      out += platform::HostTextToLogical(pattern.substr(open), kWildcards);
      break;
    }
    out.append(pattern.substr(open, listStart - open));
    out += platform::HostTextToLogical(pattern.substr(listStart, close - listStart), {});
    out.push_back(']');
    pos = close + 1;
  }
  return out;
}

}  // namespace

std::string LogicalSearchText(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0;;) {
    const std::size_t semicolon = text.find(';', pos);
    out += LogicalPattern(text.substr(pos, semicolon - pos));
    if (semicolon == std::string_view::npos) return out;
    out.push_back(';');
    pos = semicolon + 1;
  }
}

std::string SearchBoxPatterns(std::string_view typed, bool wildCards, bool smartExtensions) {
  return SmartExpansion(text::Fold(LogicalSearchText(TrimBlanks(typed))), wildCards,
                        smartExtensions);
}

std::vector<std::string> SplitPatterns(std::string_view list) {
  std::vector<std::string> out;
  if (list.empty()) return out;
  for (std::size_t pos = 0;;) {
    const std::size_t semicolon = list.find(';', pos);
    out.emplace_back(list.substr(pos, semicolon - pos));
    if (semicolon == std::string_view::npos) return out;
    pos = semicolon + 1;
  }
}

}  // namespace kavo::search
