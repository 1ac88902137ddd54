/*
 * Builds the menu text for the "Select Type" entries. Items that are files with an extension are
 * grouped by type description and extension, ignoring case, and each group's files are counted and
 * their Size-column kilobytes summed. Each group then becomes one "|"-ended entry tagged with "."
 * plus its extension. Prefix adds markers taken from the search text and the selected item's key.
 * With `withHead`, Head puts a reset entry and the selected item's type first. A list of fewer
 * than two items gives no type entries.
 */
#include "window/core/type_menu.h"

#include <algorithm>
#include <map>

#include "search/wildcard.h"
#include "storage/text.h"

namespace kavo::window {
namespace {

// Items with this key are separators and are skipped.
constexpr char kSeparatorKey[] = "-=-";
constexpr std::string_view kBlankPrefix = "    ";
constexpr std::string_view kFileWord = "File";
constexpr std::string_view kFileSuffix = " File";
constexpr std::size_t kLongTypeChars = 9;  // longer descriptions name their extension too
constexpr std::size_t kKeyExtensionChars = 3;

struct TypeLine {
  std::string type;
  std::string extension;  // as the first file of the type spells it
  std::uint64_t count = 0;
  std::uint64_t totalKb = 0;
};

// The Size column's number: "KB" and the thousands separators left out.
std::uint64_t KilobytesOf(std::string_view sizeText) {
  // Digits are read, commas and blanks skipped, and the first other character ends it: "1,234 KB"
  // gives 1234.
  std::uint64_t kb = 0;
  for (const char c : sizeText) {
    if (c >= '0' && c <= '9') {
      kb = kb * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c != ',' && c != ' ') {
      break;
    }
  }
  return kb;
}

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Commas are inserted from the right: "1234567" becomes "1234,567", then "1,234,567".
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The types in the order of their lines "description>.extension", ignoring case.
std::vector<TypeLine> CollectTypes(const std::vector<TypeMenuItem>& items) {
  // The map's folded keys put the lines in order ignoring case.
  std::map<std::string, TypeLine> byLine;
  // A single item gives no lines even when it is a file.
  if (items.size() <= 1) return {};
  for (const TypeMenuItem& item : items) {
    if (!item.isFile || item.key == kSeparatorKey) continue;
    const std::string_view extension = NameExtension(item.name);
    if (extension.empty()) continue;
    // "Doc>.TXT" and "doc>.txt" share a line; the first item's spellings are kept for display.
    TypeLine& line = byLine[text::Fold(item.type + ">." + std::string(extension))];
    if (line.count == 0) {
      line.type = item.type;
      line.extension = std::string(extension);
    }
    ++line.count;
    // Totals are summed in whole KB as the column shows them.
    line.totalKb += KilobytesOf(item.sizeText);
  }
  std::vector<TypeLine> lines;
  for (auto& entry : byLine) lines.push_back(std::move(entry.second));
  return lines;
}

// The selected item's extension as far as its first three characters, after a ".".
std::string KeyExtension(std::string_view key) {
  // "Report.HTML" gives ".htm".
  return "." + text::Fold(NameExtension(KeyName(key)).substr(0, kKeyExtensionChars));
}

std::string Prefix(const TypeLine& line, const TypeMenuInput& input) {
  const std::string dotted = text::Fold("." + line.extension);
  std::string markers;
  // The search text is a wildcard pattern, tried against ".ext" with both sides folded.
  if (search::CompiledPattern(text::Fold(input.searchText)).Matches(dotted)) markers = "</";
  // The selected item's mark replaces the search mark when both apply.
  if (KeyExtension(input.itemKey) == dotted) markers = "<";
  // The count overwrites the end of the blanks: "    " and 12 give "  12".
  const std::string count = std::to_string(line.count);
  // A count of five or more digits gets no blanks.
  const std::size_t blanks = kBlankPrefix.size() - std::min(count.size(), kBlankPrefix.size());
  std::string prefix = markers + std::string(blanks, ' ') + count;
  // In a search view, "/" goes in front of any markers.
  if (input.searchView) prefix.insert(0, "/");
  return prefix;
}

std::string Head(const TypeMenuInput& input) {
  const std::string_view extension = NameExtension(KeyName(input.itemKey));
  std::string head = input.searchView ? "/" : "";
  // Gives the reset entry tagged ".*", then the selected item's type with its extension, then a
  // "-" entry.
  head += "   Reset Filter>.*|   " + input.itemType + ">." + std::string(extension) + "|-|";
  return head;
}

}  // namespace

std::string_view KeyName(std::string_view key) {
  // Both slash kinds count; a key without one is its own name.
  const std::size_t slash = key.find_last_of("\\/");
  return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

std::string_view NameExtension(std::string_view name) {
  // "archive.tar.gz" gives "gz". A name ending in "." gives an empty extension, which CollectTypes
  // skips.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot + 1);
}

std::string TypeLabel(std::string_view type, std::string_view extension, std::uint64_t count) {
  std::string label(type);
  // A type ending in "File" loses its last five characters before " File" is added. min keeps the
  // type "File" itself from going below zero size, which leaves just " File".
  if (type.ends_with(kFileWord)) {
    label.resize(label.size() - std::min(kFileSuffix.size(), label.size()));
  }
  label += kFileSuffix;
  // The plural test looks at the description as given, not at the label.
  if (count > 1 && !type.ends_with('s')) label += "s";
  // "Text Document" has 13 characters, so it gets "(txt)".
  if (type.size() > kLongTypeChars) label += "(" + text::Fold(extension) + ")";
  return label;
}

std::string TypeMenuText(const TypeMenuInput& input) {
  std::string text = input.withHead ? Head(input) : std::string();
  for (const TypeLine& line : CollectTypes(input.items)) {
    // Each entry is the prefix, a blank, the label, a tab with two blanks, the KB total, then ">."
    // and the extension as the tag.
    text += Prefix(line, input) + " " + TypeLabel(line.type, line.extension, line.count) + "\t  " +
            Grouped(line.totalKb) + " KB>." + line.extension + "|";
  }
  return text;
}

}  // namespace kavo::window
