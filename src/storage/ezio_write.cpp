// The store's writers: they change the in-memory body of the current record set.
#include <algorithm>

#include "storage/ezio.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo {

namespace rl = record_layout;
using record_lines::LineHasCode;

namespace {

constexpr std::size_t npos = std::string::npos;

// A stored name must not hold what separates names, values and lines.
bool IsStorableName(std::string_view name) {
  // An empty name passes, which the folder-only calls of Record rely on, since their name stays
  // empty.
  return name.find_first_of("|>\r\n") == std::string_view::npos;
}

// A line ends at the next CRLF; the last line may have none and then runs to the body's end.
std::size_t LineEnd(const std::string& body, std::size_t lineStart) {
  const std::size_t end = body.find(rl::kCrLf, lineStart);
  return end == npos ? body.size() : end;
}

// Position of the n-th "|" of the line [start, end), or npos.
std::size_t NthBar(const std::string& body, std::size_t start, std::size_t end, int n) {
  // With n of zero or less the loop never runs and npos comes back; each later search starts one
  // past the previous bar, and a bar at or beyond `end` counts as missing.
  std::size_t at = npos;
  for (int i = 0; i < n; ++i, start = at + 1) {
    at = body.find('|', start);
    if (at == npos || at >= end) return npos;
  }
  return at;
}

// Builds one entry from the name, the name terminator, the value and the entry terminator.
std::string Entry(std::string_view name, std::string_view value) {
  std::string entry;
  entry.append(name).append(1, rl::kNameEnd).append(value).push_back(rl::kEntryEnd);
  return entry;
}

}  // namespace

void EzIO::LoadBodyIfEmpty() {
  // Only the first call loads; once body_ holds text, later calls keep it as it is, edits
  // included.
  if (!body_.empty()) return;
  // The body belongs to the set that will be written, even while DataPath names a missing one.
  const std::string path = recName_.empty() ? dataPath_ : SetFilePath(recName_);
  const std::string text = text::TextToUtf8(source_->Load(path));
  const std::size_t firstBreak = text.find(rl::kCrLf);
  // The text's first line is left out: body_ runs from the first CRLF on, so every body line
  // follows a CRLF. A text of two bytes or less, or one without a CRLF, becomes a lone CRLF;
  // "H\r\nA" gives "\r\nA".
  body_ = text.size() <= 2 || firstBreak == npos ? std::string(rl::kCrLf) : text.substr(firstBreak);
}

std::size_t EzIO::FindFolderLine(std::string_view code) const {
  // A line start is the byte after a CRLF, so text before the body's first CRLF is never examined;
  // the first matching line wins, and its start, not its CRLF, is returned.
  for (std::size_t start = body_.find(rl::kCrLf); start != npos;
       start = body_.find(rl::kCrLf, start)) {
    start += rl::kCrLf.size();
    const std::size_t end = LineEnd(body_, start);
    if (LineHasCode(std::string_view(body_).substr(start, end - start), code, caseSensitive_)) {
      return start;
    }
  }
  return npos;
}

// New folder lines land after the lines of their closest relatives: the search walks the
// code's prefixes in turn through the body, and the line goes after the last place found.
std::size_t EzIO::GroupedInsertPosition(std::string_view code) const {
  // top lies just past the leading CRLF, where a line becomes the first body line.
  const std::size_t top = body_.starts_with(rl::kCrLf) ? rl::kCrLf.size() : 0;
  std::vector<std::string_view> prefixes;  // P1 .. Pk, then P0 (empty)
  // Each prefix runs through a backslash: for "A\B\C" they are "A\" and "A\B\", then the empty
  // one; a code with no backslash goes to the top.
  for (std::size_t at = code.find('\\'); at != npos; at = code.find('\\', at + 1)) {
    prefixes.push_back(code.substr(0, at + 1));
  }
  if (prefixes.empty()) return top;
  prefixes.emplace_back();
  std::size_t start = 1;  // positions count from 1 here
  std::size_t lastFound = 0;
  // The loop cycles through the prefixes, and each search starts two bytes past the previous hit;
  // the empty prefix searches nothing but moves start on by two. It ends at the first prefix that
  // is not found, or is found in the first two bytes, and since start grows every round it always
  // ends. The search covers the whole body text, values included.
  for (std::size_t i = 0;; i = (i + 1) % prefixes.size()) {
    std::size_t found = start;
    if (!prefixes[i].empty()) {
      const std::size_t at = caseSensitive_ ? body_.find(prefixes[i], start - 1)
                                            : text::FindIgnoreCase(body_, prefixes[i], start - 1);
      found = at == npos ? 0 : at + 1;
    }
    if (found <= 2) break;
    lastFound = found;
    start = found + 2;
  }
  // With no hit the line goes to the top; otherwise it goes after the line break that follows the
  // last hit, that is, after that hit's line.
  if (lastFound == 0) return top;
  const std::size_t lineBreak = body_.find(rl::kCrLf, lastFound);  // at or after m + 1
  return lineBreak == npos ? top : lineBreak + rl::kCrLf.size();
}

// index -1 sets the folder's own value, -2 replaces or removes its whole line, 0 adds an entry at
// the front, and a positive index adds one after that many entries (with del, it trims the folder
// to them). With index 0, del removes the named entry, or rewrites it when the value is not empty.
// Returns true only when a positive index lies at or past the last entry; a lock, a bad name or a
// missing folder give false.
bool EzIO::Record(std::string_view path, std::string_view value, bool save, int index, bool del,
                  bool unSorted) {
  if (locked_) return false;
  std::string folder;
  std::string name;
  const bool trim = index > 0 && del;  // keep the first `index` entries of the folder `path`
  if (index < 0 || trim) {
    folder = path;
    // The split branch keeps the trailing backslash in folder, so a trimmed folder gets one too
    // and both reach EncFolder in the same form.
    if (trim && !folder.ends_with('\\')) folder.push_back('\\');
  } else if (const std::size_t slash = path.rfind('\\'); slash != npos) {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  } else {
    name = path;
  }
  // Only the name is checked; in the folder modes it stays empty and always passes.
  if (!IsStorableName(name)) return false;
  LoadBodyIfEmpty();
  const std::string escaped = Escape(value);
  // The set is marked changed before anything is written, even when nothing then changes, as with
  // del on a missing folder.
  if (SetRow* row = CurrentRow()) row->dirty = true;
  const std::string code = EncFolder(folder, 0);
  const std::size_t line = FindFolderLine(code);
  bool beyondLast = false;
  if (line == npos) {
    // Only the entry modes may create a folder line; negative indexes need an existing one.
    if (index < 0) {
      prompter_.Show({"Folder " + code + " does not exist", "", MsgIcon::kNone, MsgButtons::kOk});
      return false;
    }
    // A delete on a missing folder changes nothing.
    if (!del) InsertFolderLine(code, name, escaped, unSorted);
  } else if (trim) {
    TrimEntries(line, index);
  } else {
    WriteToFoundLine(line, code.size(), name, escaped, index, del, beyondLast);
  }
  if (save) SaveRecords(recName_, true);
  return beyondLast;
}

void EzIO::InsertFolderLine(std::string_view code, std::string_view name, std::string_view escaped,
                            bool unSorted) {
  // The new line is the blank prefix, the code and an entry terminator, then at most one entry,
  // ended by a CRLF.
  std::string line(rl::kBlankPrefix);
  line.append(code).push_back(rl::kEntryEnd);
  // A folder created without a name gets no nameless entry.
  if (!name.empty()) line.append(Entry(name, escaped));
  line.append(rl::kCrLf);
  const std::size_t top = body_.starts_with(rl::kCrLf) ? rl::kCrLf.size() : 0;
  // Both positions are line starts just after a CRLF, and the new line brings its own CRLF, so the
  // lines around it stay whole and FindFolderLine can find it; unSorted puts it first.
  body_.insert(unSorted ? top : GroupedInsertPosition(code), line);
}

void EzIO::TrimEntries(std::size_t lineStart, int keep) {
  const std::size_t end = LineEnd(body_, lineStart);
  // Bars are counted from the line start: keep 2 finds the third bar and erases everything after
  // it up to the line break. With fewer than keep + 1 bars the line stays as it is.
  const std::size_t lastKept = NthBar(body_, lineStart, end, keep + 1);
  if (lastKept != npos) body_.erase(lastKept + 1, end - lastKept - 1);
}

void EzIO::WriteToFoundLine(std::size_t lineStart, std::size_t codeSize, std::string_view name,
                            std::string_view escaped, int index, bool del, bool& beyondLast) {
  const std::size_t end = LineEnd(body_, lineStart);
  // The text between the end of the code and the line's first bar, or the line end, is replaced;
  // the min calls stop the search from reaching a later line.
  if (index == -1) {
    const std::size_t valueStart = std::min(lineStart + rl::kPrefixChars + codeSize, end);
    const std::size_t bar = std::min(body_.find('|', valueStart), end);
    body_.replace(valueStart, bar - valueStart, escaped);
    return;
  }
  if (index == -2) {
    // An empty value removes the line with its line break; any other value replaces its text.
    if (escaped.empty()) {
      // The erase starts at the CRLF before the line, which always exists because line starts
      // follow a CRLF, and keeps the one after it, so the neighbouring lines stay joined by one
      // break.
      body_.erase(lineStart - rl::kCrLf.size(), end - lineStart + rl::kCrLf.size());
    } else {
      // The replacement covers the prefix and the code too.
      body_.replace(lineStart, end - lineStart, escaped);
    }
    return;
  }
  if (name.empty()) return;
  // The bar and the name terminator around the name keep one name from matching inside another:
  // "|b>" is not found in "|ab>".
  const std::string needle = "|" + std::string(name) + ">";
  const std::string_view lineText = std::string_view(body_).substr(lineStart, end - lineStart);
  const std::size_t at =
      caseSensitive_ ? lineText.find(needle) : text::FindIgnoreCase(lineText, needle);
  if (at != npos) {
    // entryStart skips the bar before the name; the entry runs to the next bar or to the line end.
    const std::size_t entryStart = lineStart + at + 1;
    const std::size_t valueStart = lineStart + at + needle.size();
    const std::size_t entryEnd = std::min(body_.find('|', valueStart), end);
    if (!del) {
      body_.replace(valueStart, entryEnd - valueStart, escaped);
    } else {
      // A delete takes the entry's closing bar with it; a non-empty value instead rewrites the
      // whole entry, with the name spelled as passed in.
      const std::size_t removeEnd = entryEnd < end ? entryEnd + 1 : end;
      body_.replace(entryStart, removeEnd - entryStart,
                    escaped.empty() ? std::string() : Entry(name, escaped));
    }
    return;
  }
  // Deleting a name that the line lacks changes nothing.
  if (del) return;
  if (index > 0) {
    const std::size_t bar = NthBar(body_, lineStart, end, index);
    const std::size_t lastBar = lineText.rfind('|');
    // lastBar is relative to the line, hence lineStart + lastBar. When the index-th bar is missing
    // or is the last bar, beyondLast is set and nothing is written; index 1 inserts right after
    // the first bar.
    if (bar == npos || lastBar == npos || bar == lineStart + lastBar) {
      beyondLast = true;
      return;
    }
    body_.insert(bar + 1, Entry(name, escaped));
    return;
  }
  // Index 0 puts the entry right after the line's first bar; a line with no bar gets a bar and the
  // entry at its end.
  const std::size_t firstBar = body_.find('|', lineStart);
  if (firstBar != npos && firstBar < end) {
    body_.insert(firstBar + 1, Entry(name, escaped));
  } else {
    body_.insert(end, "|" + Entry(name, escaped));
  }
}

// Renames folder source to dest, along with every folder inside it. Unless replace is 1, a dest
// inside source, or one that already exists, is refused with a warning.
bool EzIO::Move(std::string_view source, std::string_view dest, int replace) {
  if (replace != 1) {
    const bool inside = record_lines::StartsWith(std::string(dest) + "\\",
                                                 std::string(source) + "\\", caseSensitive_);
    // Appending a backslash to both paths keeps "A\BC" from counting as inside "A\B". GetValue
    // returning anything but the "\r" passed in is taken to mean dest exists.
    if (inside || GetValue(dest, "\r", 1) != "\r") {
      prompter_.Show({"The target folder already exists", "", MsgIcon::kWarning, MsgButtons::kOk});
      return false;
    }
  }
  LoadBodyIfEmpty();
  const auto innerPrefix = [this](std::string_view folder) {
    std::string code = EncFolder(std::string(folder) + "\\*", 0);
    code.resize(code.size() - 2);  // "*>": what every folder inside it starts with
    return code;
  };
  // First come lines with the source folder's own code, then lines whose code starts with its
  // inner prefix. The set is marked changed and saved even when no line matched.
  ReplaceCodeAtLineStarts(EncFolder(source, 0), EncFolder(dest, 0));
  ReplaceCodeAtLineStarts(innerPrefix(source), innerPrefix(dest));
  if (SetRow* row = CurrentRow()) row->dirty = true;
  SaveRecords(recName_, false);
  return true;
}

void EzIO::ReplaceCodeAtLineStarts(std::string_view from, std::string_view to) {
  // The body is rebuilt into out: unchanged spans are copied, and on each matching line the
  // from.size() bytes after the prefix are replaced by `to`.
  std::string out;
  out.reserve(body_.size());
  std::size_t copied = 0;
  for (std::size_t start = body_.find(rl::kCrLf); start != npos;
       start = body_.find(rl::kCrLf, start)) {
    start += rl::kCrLf.size();
    const std::size_t end = LineEnd(body_, start);
    if (!LineHasCode(std::string_view(body_).substr(start, end - start), from, caseSensitive_)) {
      continue;
    }
    const std::size_t codeStart = start + rl::kPrefixChars;
    out.append(body_, copied, codeStart - copied).append(to);
    copied = codeStart + from.size();
  }
  // After any match, copied lies past a line prefix, so zero means nothing matched and body_ is
  // left untouched.
  if (copied == 0) return;
  out.append(body_, copied);
  body_ = std::move(out);
}

}  // namespace kavo
