// The store's readers: they stream the record file, never the in-memory body.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "storage/ezio.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"

namespace kavo {

namespace rl = record_layout;
using record_lines::AfterPrefix;
using record_lines::Decoded;
using record_lines::ForEachLine;
using record_lines::LineHasCode;
using record_lines::PrefixNumber;

namespace {

// Re-selects the record set that was current when a read named another one.
class SetSwitch {
 public:
  // Nothing is switched when no other set is named or it is already current. Otherwise
  // kStreamCreate makes a missing set's file, so the read that follows finds a file.
  SetSwitch(EzIO& store, std::string_view other) : store_(store) {
    if (other.empty() || other == store.RecName()) return;
    previous_ = store.RecName();
    switched_ = true;
    store.SetStreamAs(other, kStreamCreate);
  }
  // Runs on every return path of the reader, selecting the remembered set again with no flags.
  ~SetSwitch() {
    if (switched_) store_.SetStreamAs(previous_, 0);
  }
  SetSwitch(const SetSwitch&) = delete;
  SetSwitch& operator=(const SetSwitch&) = delete;

 private:
  EzIO& store_;
  std::string previous_;
  bool switched_ = false;
};

// Calls onLine(line, offset) for each folder line (every line after the header) in UTF-8.
template <typename OnLine>
void ForEachFolderLine(std::string_view fileText, OnLine&& onLine) {
  std::string scratch;
  bool header = true;
  ForEachLine(fileText, [&](std::string_view raw, std::size_t offset) {
    // std::exchange is true only on the first call, so the header line (the folder dictionary) is
    // never handed to onLine.
    if (std::exchange(header, false)) return true;
    return onLine(Decoded(raw, scratch), offset);
  });
}

// The value of a by-name lookup, and the entry's ordinal.
std::optional<std::string> LookUpName(std::string_view line, std::string_view name, int* gotIndex) {
  std::string needle;
  // The leading "|" anchors the match at the start of an entry, so name "b" never matches inside
  // an entry "ab".
  needle.append("|").append(name).push_back(rl::kNameEnd);
  const std::size_t at = line.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  if (gotIndex != nullptr) {
    *gotIndex = static_cast<int>(std::count(line.begin(), line.begin() + at + 1, '|'));
  }
  const std::size_t start = at + needle.size();
  // With no "|" after the value, npos - start is huge and substr keeps the rest of the line.
  return EzIO::Unescape(line.substr(start, line.find('|', start) - start));
}

// Field k of a line split at "|", or nothing when the line has fewer fields.
std::optional<std::string_view> Field(std::string_view line, int k) {
  std::size_t start = 0;
  for (int i = 0; i < k; ++i) {
    const std::size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) return std::nullopt;
    start = bar + 1;
  }
  // Field 0 is the text before the first "|"; the last field runs to the end of the line.
  return line.substr(start, line.find('|', start) - start);
}

}  // namespace

std::string EzIO::GetValue(std::string_view path, std::string_view spare, int index,
                           std::string_view nRecName, int* gotIndex) {
  // Runs before the switch, so the set checked for unsaved changes is the current one, not the one
  // named by nRecName.
  SaveIfDirty();
  SetSwitch switchSet(*this, nRecName);
  std::string folder(path);
  std::string name;
  if (index >= 0) {
    // For index > 0 the path names the folder itself. Example: "A\B" with index 2 gives folder
    // "A\B\" and name "". With index 0, "A\B" gives folder "A\" and name "B". Index -1 keeps the
    // whole path as the folder.
    if (index > 0 && !folder.ends_with(rl::kFolderSeparator)) folder.push_back('\\');
    const std::size_t slash = folder.rfind(rl::kFolderSeparator);
    name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
  }
  // EncFolder adds unseen folder names to the dictionary, so even a read can grow it.
  const std::string code = EncFolder(folder, 0);

  std::error_code ec;
  // The error is not checked: with no matching line in the text that comes back, the caller gets
  // spare.
  const SourceText file = source_->Read(dataPath_, ec);
  std::optional<std::string> result;
  ForEachFolderLine(file.Text(), [&](std::string_view line, std::size_t) {
    if (!LineHasCode(line, code, caseSensitive_)) return true;
    if (index == 0) {
      result = LookUpName(line, name, gotIndex);
    } else if (index < 0) {
      const std::string_view after = AfterPrefix(line);
      const std::string_view rest = after.substr(std::min(code.size(), after.size()));
      result = Unescape(rest.substr(0, rest.find('|')));
    } else if (const auto field = Field(line, index)) {
      result = Unescape(*field);
    }
    // Only the first line with the code is used; an absent name there still ends the walk, giving
    // spare.
    return false;
  });
  return result ? std::move(*result) : std::string(spare);
}

namespace {

struct FoundLine {
  std::size_t offset = 0;      // of the line in the file
  std::size_t nextOffset = 0;  // of the line after it
  std::uint64_t before = 0;    // sum of the prefixes of the lines above it
};

// Adds the entries of one line (from field `firstField` on) with their info positions.
void AddLineFields(std::string_view line, std::size_t firstField, std::uint64_t sum,
                   FolderListing& out) {
  std::vector<std::string_view> fields = record_lines::Split(line, '|');
  // Every line ends with "|".
  fields.pop_back();  // the empty text after the final "|"
  // firstField 0 puts the folder line itself at List[0]; continuation lines start at 1 to skip
  // their code field. Example: with sum 40, field 3 gets info number 43.
  for (std::size_t k = firstField; k < fields.size(); ++k) {
    const std::size_t gt = fields[k].find(rl::kNameEnd);
    // A field with no name end becomes a name with an empty value.
    out.List.emplace_back(fields[k].substr(0, gt));
    out.Value.push_back(gt == std::string_view::npos ? std::string()
                                                     : EzIO::Unescape(fields[k].substr(gt + 1)));
    out.FVal.push_back(std::to_string(sum + k));
  }
}

bool IsContinuationOf(std::string_view line, std::string_view code, bool exactCase) {
  const std::string_view rest = AfterPrefix(line);
  // A continuation carries the same code followed by exactly the continuation value and a "|".
  return LineHasCode(line, code, exactCase) &&
         rest.substr(code.size()).starts_with(std::string(rl::kContinuationValue) + "|");
}

// Finds the folder line of `code` and lists its entries, with those of the continuation lines
// that follow it.
std::optional<FoundLine> FindListedFolder(std::string_view fileText, std::string_view code,
                                          bool exactCase, FolderListing& out) {
  std::optional<FoundLine> found;
  std::uint64_t sum = 0;
  ForEachFolderLine(fileText, [&](std::string_view line, std::size_t offset) {
    const bool first = !found && LineHasCode(line, code, exactCase);
    // Once a line is found, the first line that does not continue it ends the walk.
    if (found && !IsContinuationOf(line, code, exactCase)) return false;
    if (first || found) {
      if (first) found = FoundLine{offset, 0, 0};
      AddLineFields(line, first ? 0 : 1, sum, out);
      const std::size_t end = fileText.find('\n', offset);
      found->nextOffset = end == std::string_view::npos ? fileText.size() : end + 1;
    }
    // Each line's fields use the sum before its own prefix. So before ends as the total through
    // the last continuation line. Example: 40 above and a folder line with prefix 5 give 45.
    sum += PrefixNumber(line);
    if (found) found->before = sum;
    return true;
  });
  // List[0] is the folder line, so every later row here is an entry.
  if (found) out.entries = out.List.size() - 1;
  return found;
}

}  // namespace

int EzIO::ListAll(std::string_view container, FolderListing& out, bool allFolders,
                  bool restrictScan, bool cleanData) {
  SaveIfDirty();
  out = FolderListing();
  std::error_code ec;
  const SourceText file = source_->Read(dataPath_, ec);
  const std::string_view fileText = file.Text();
  const std::optional<FoundLine> found =
      FindListedFolder(fileText, EncFolder(container, 0), caseSensitive_, out);
  // One empty row in each vector keeps the three the same size, with index 0 present.
  if (!found) {
    out = FolderListing();
    out.List.emplace_back();
    out.Value.emplace_back();
    out.FVal.emplace_back();
    return 0;
  }
  std::string childPrefix;
  if (!container.empty()) {
    // EncFolder codes every part but the last, so "A\B\*" gives the numbers of A and B, each
    // followed by "\", then "*>". Cutting "*>" leaves the code prefix shared by B's sub-folders.
    childPrefix = EncFolder(std::string(container) + "\\*", 0);
    childPrefix.resize(childPrefix.size() - 2);  // "*>"
  }
  const auto depth = [](std::string_view s) { return std::count(s.begin(), s.end(), '\\'); };
  const long childDepth = depth(childPrefix);
  std::uint64_t a = found->before;
  // With restrictScan the walk starts after the listed folder's group, where no header precedes
  // it. Offsets are then relative to rest, hence from + offset below.
  const std::size_t from = restrictScan ? found->nextOffset : 0;
  const std::string_view rest = fileText.substr(from);
  const bool skipHeader = !restrictScan;
  std::string scratch;
  bool atHeader = skipHeader;
  ForEachLine(rest, [&](std::string_view raw, std::size_t offset) {
    if (std::exchange(atHeader, false)) return true;
    const std::string_view line = Decoded(raw, scratch);
    // The listed folder itself is not one of its own sub-folders.
    if (from + offset != found->offset && !line.empty() &&
        LineHasCode(line, childPrefix, caseSensitive_)) {
      const std::string_view body = AfterPrefix(line);
      const std::string_view code = body.substr(0, body.find(rl::kCodeEnd));
      const long lineDepth = depth(code);
      // For the root (empty prefix, depth 0) only codes without a separator qualify. Otherwise a
      // direct child has exactly childDepth separators, and allFolders also takes deeper ones.
      if ((lineDepth > 0) == !container.empty() &&
          (lineDepth == childDepth || (allFolders && lineDepth > childDepth))) {
        const std::string_view value = body.substr(std::min(code.size() + 1, body.size()));
        const std::string_view folderValue = value.substr(0, value.find('|'));
        // With no separator, rfind gives npos, and npos + 1 wraps to 0, so the whole code is the
        // name.
        out.List.emplace_back(code.substr(code.rfind('\\') + 1));
        out.Value.push_back(cleanData ? Unescape(folderValue) : std::string(folderValue));
        // The running sum before this line's own prefix.
        out.FVal.push_back(std::to_string(a));
      }
    }
    a += PrefixNumber(line);
    return true;
  });
  const int result = static_cast<int>(out.List.size()) - 1;
  // The info file is read only when some row besides the folder line was listed.
  if (restrictScan && result >= 1 && !ReadInfoLines(out)) return -1;
  return result;
}

bool EzIO::ReadInfoLines(FolderListing& out) const {
  std::string infoPath = dataPath_;
  // The info file sits beside the record file, with the extension's 4 characters replaced by the
  // info suffix.
  if (infoPath.ends_with(rl::kFileExtension)) infoPath.resize(infoPath.size() - 4);
  infoPath.append(rl::kInfoFileSuffix);
  const SourceText info = source_->Read(infoPath, out.infoError);
  if (out.infoError) return false;
  const std::string_view text = info.Text();
  for (std::string& fval : out.FVal) {
    const std::uint64_t line = std::strtoull(fval.c_str(), nullptr, 10);
    // Info lines have a fixed width: line n starts n widths after the offset. A position past the
    // end gives an empty text, and substr clamps a last, short line.
    const std::uint64_t at = line * rl::kInfoLineBytes + rl::kInfoLinesOffset;
    fval = at < text.size() ? std::string(text.substr(at, rl::kInfoTextBytes)) : std::string();
  }
  return true;
}

}  // namespace kavo
