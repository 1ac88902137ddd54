#include "search/zip_directory_lines.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/utf8.h"
#include "search/image_layout.h"
#include "storage/record_layout.h"
#include "storage/text.h"

namespace kavo::zip_lines {

namespace {

namespace il = image_layout;
namespace rl = record_layout;

constexpr char kZipSeparator = '/';
// The name column shows the last characters of the full name but one, so that names that
// differ only near their end (numbered parts, extensions) still differ in the column.
constexpr std::size_t kNameTailChars = 12;
static_assert(kNameTailChars - 1 == il::kNameBytes);
// The one character host-name mapping leaves alone, because no host name holds it.
constexpr char32_t kEscapedNul = 0xF000;
// A line's own info line takes one of its kMaxLineCount positions.
constexpr std::size_t kEntriesPerLine = il::kMaxLineCount - 1;

std::string MapPart(std::string_view part) {
  std::string mapped = platform::HostNameToLogical(part);
  std::string nul;
  utf8::Append(nul, kEscapedNul);
  for (std::size_t at = mapped.find('\0'); at != std::string::npos;
       at = mapped.find('\0', at + nul.size())) {
    mapped.replace(at, 1, nul);
  }
  return mapped;
}

// A blank 45-byte line stands in when the caller gave no usable archive line, so that every
// info line keeps its width.
std::string FixedWidth(std::string_view line) {
  std::string fixed(line.substr(0, std::min(line.size(), rl::kInfoTextBytes)));
  fixed.resize(rl::kInfoTextBytes, ' ');
  return fixed;
}

}  // namespace

std::string DecodeEntryName(std::string_view raw) {
  // A name flagged as UTF-8 that is not valid UTF-8 is read like an unflagged one: each byte
  // then still shows as some character instead of being lost.
  const std::string decoded = utf8::IsValid(raw) ? std::string(raw) : text::Cp1252ToUtf8(raw);
  std::string name;
  name.reserve(decoded.size());
  std::string_view rest = decoded;
  for (;;) {
    const std::size_t slash = rest.find(kZipSeparator);
    name += MapPart(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    name += kZipSeparator;
    rest.remove_prefix(slash + 1);
  }
  return name;
}

std::string NameColumnText(std::string_view name) {
  std::vector<std::size_t> starts;  // byte offset of each character
  for (std::size_t pos = 0; pos < name.size();) {
    starts.push_back(pos);
    utf8::DecodeNext(name, pos);
  }
  if (starts.size() < kNameTailChars) return std::string(name);
  const std::size_t first = starts[starts.size() - kNameTailChars];
  return std::string(name.substr(first, starts.back() - first));
}

std::string EntryInfoLine(std::uint64_t uncompressedSize, std::string_view dateTime,
                          std::string_view name) {
  return il::InfoLine(std::to_string(uncompressedSize), dateTime, il::kKindZipEntry,
                      NameColumnText(name));
}

ArchiveLines::ArchiveLines(std::string_view archiveCode, std::string_view archiveInfoLine,
                           bool exactCase)
    : archiveCode_(archiveCode),
      archiveInfoLine_(FixedWidth(archiveInfoLine)),
      exactCase_(exactCase) {
  groups_.push_back(Group{archiveCode_, {}, {}, {}, {}});
}

ArchiveLines::Group& ArchiveLines::GroupFor(std::string_view directory) {
  // In an image that ignores case its folder codes are looked up without regard to case, so
  // "A/" and "a/" share one line (with the spelling met first) rather than make two lines of
  // which only one could be found. An image that keeps case keeps both.
  std::string key = exactCase_ ? std::string(directory) : text::Fold(directory);
  const auto [it, added] = byFolded_.try_emplace(std::move(key), groups_.size());
  if (added) {
    std::string code = archiveCode_;
    code += kZipSeparator;
    code += directory.substr(0, directory.size() - 1);
    groups_.push_back(Group{std::move(code), std::string(directory), {}, {}, {}});
  }
  return groups_[it->second];
}

void ArchiveLines::Add(std::string_view name, std::string infoLine) {
  const std::size_t slash = name.rfind(kZipSeparator);
  if (slash == std::string_view::npos) {  // even an empty name: the root has no "/" entry
    groups_.front().entries.push_back(Entry{std::string(name), std::move(infoLine)});
    return;
  }
  Group& group = GroupFor(name.substr(0, slash + 1));
  const std::string_view leaf = name.substr(slash + 1);
  if (!leaf.empty()) {
    group.entries.push_back(Entry{std::string(leaf), std::move(infoLine)});
  } else if (!group.ownInfo) {
    group.ownInfo = std::move(infoLine);
  } else {
    group.unnamed.push_back(std::move(infoLine));
  }
}

void ArchiveLines::Finish(std::string& lines, std::vector<std::string>& infoLines) {
  // The root's own info line is the archive file's, already written by the builder.
  FinishGroup(groups_.front(), archiveInfoLine_, true, lines, infoLines);
  for (std::size_t i = 1; i < groups_.size(); ++i) {
    Group& group = groups_[i];
    // A directory met only through the names inside it still needs an info line at its
    // line's first position, or the entries of its line would be found one line too early.
    const std::string ownInfo =
        group.ownInfo ? *group.ownInfo : EntryInfoLine(0, {}, group.directory);
    FinishGroup(group, ownInfo, false, lines, infoLines);
  }
}

// Entries first, then the unnamed info lines: those name nothing, so putting them last keeps
// every named entry at its position. A line holds at most kMaxLineCount info lines; the rest
// go on continuation lines, each starting with a copy of the own info line.
void ArchiveLines::FinishGroup(Group& group, std::string_view ownInfo, bool ownInfoWritten,
                               std::string& lines, std::vector<std::string>& infoLines) {
  const std::size_t total = group.entries.size() + group.unnamed.size();
  std::size_t done = 0;
  bool first = true;
  do {
    const std::size_t take = std::min(kEntriesPerLine, total - done);
    if (!first || !ownInfoWritten) infoLines.emplace_back(ownInfo);
    lines += rl::kCrLf;
    lines += il::PrefixText(take + 1);
    lines += group.code;
    lines += rl::kCodeEnd;
    if (!first) lines += il::kContinuationValue;
    lines += rl::kEntryEnd;
    for (std::size_t i = done; i < done + take; ++i) {
      if (i < group.entries.size()) {
        lines += group.entries[i].name;
        lines += rl::kNameEnd;
        lines += rl::kEntryEnd;
        infoLines.push_back(std::move(group.entries[i].infoLine));
      } else {
        infoLines.push_back(std::move(group.unnamed[i - group.entries.size()]));
      }
    }
    done += take;
    first = false;
  } while (done < total);
}

}  // namespace kavo::zip_lines
