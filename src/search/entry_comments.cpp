/*
 * Turns an entry path from the list into an image name and a record name on that image's facts
 * line, then reads, writes, lists by folder or copies those records. A record name is
 * kCommentPrefix followed by the entry's path inside the image, run through Coded. Because of that
 * coding, one folder's comments share a single coded prefix, and the text after it can be uncoded
 * back into the entry name. ForEachFact reads the record file once: it skips the header line and
 * stops at the first facts line.
 */
#include "search/entry_comments.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/image_facts.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "search/place_listing.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

// Record names on the facts line: this, then the entry's path inside the image, coded so
// that it holds none of the characters that end a name, an entry or a folder.
constexpr std::string_view kCommentPrefix = "note ";
constexpr char kCodeMark = '%';
constexpr std::string_view kCodedCharacters = "%\\>|\r\n";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte listed in kCodedCharacters becomes the mark and two uppercase hex digits, so '>'
// (0x3E) gives "%3E" and '\' (0x5C) gives "%5C". The mark is coded too, which means every '%' in
// the output starts a code.
std::string Coded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (kCodedCharacters.find(c) == std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(kCodeMark);
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xF]);
  }
  return out;
}

// Only uppercase digits are accepted, matching kHexDigits, so a lowercase digit makes Uncoded
// reject the name.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text `Coded` made; nothing for text it cannot have made.
std::optional<std::string> Uncoded(std::string_view coded) {
  std::string out;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    if (coded[i] != kCodeMark) {
      out.push_back(coded[i]);
      continue;
    }
    // A mark needs two more characters after it: "%3E" (size 3, i 0) passes, while a trailing "%4"
    // gives nothing.
    if (i + 2 >= coded.size()) return std::nullopt;
    const int high = HexValue(coded[i + 1]);
    const int low = HexValue(coded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    // This skips the two digits; the loop's ++i then moves past the code.
    i += 2;
  }
  return out;
}

struct EntryAddress {
  std::string imageName;  // "Archives\HD\D"
  std::string inside;     // "Docs\a.zip\x.txt"
};

// Nothing comes back for a path that is not inside an image, or for the image root itself (an
// empty inside path).
std::optional<EntryAddress> AddressOf(std::string_view entryPath) {
  const std::optional<Place> place = ParsePlace(entryPath);
  if (!place || place->kind != PlaceKind::kImage || place->inside.empty()) return std::nullopt;
  return EntryAddress{
      std::string(il::kArchivesFolder) + "\\" + place->kindCode + "\\" + place->imageName,
      place->inside};
}

std::string RecordPath(std::string_view inside) {
  return std::string(il::kFactsFolder) + "\\" + std::string(kCommentPrefix) + Coded(inside);
}

// Calls onEntry(name, value) for every record of the facts line of the record file at
// `dataPath`, in one pass that ends at that line.
template <typename OnEntry>
void ForEachFact(const std::string& dataPath, OnEntry&& onEntry) {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::Open(dataPath, ec);
  if (ec) return;
  // A facts line starts, after its prefix, with the facts folder followed by the code end mark.
  const std::string factsCode = std::string(il::kFactsFolder) + rl::kCodeEnd;
  std::string scratch;
  bool header = true;
  record_lines::ForEachLine(file.Text(), [&](std::string_view raw, std::size_t) {
    // The first line is the header and is skipped whatever it holds.
    if (std::exchange(header, false)) return true;
    const std::string_view line = record_lines::Decoded(raw, scratch);
    if (!record_lines::AfterPrefix(line).starts_with(factsCode)) return true;
    std::vector<std::string_view> fields = record_lines::Split(line, rl::kEntryEnd);
    // Field 0 is the line's head. Each later field is a name, kNameEnd, then an escaped value; a
    // field without kNameEnd is passed over.
    for (std::size_t k = 1; k < fields.size(); ++k) {
      const std::size_t gt = fields[k].find(rl::kNameEnd);
      if (gt == std::string_view::npos) continue;
      onEntry(fields[k].substr(0, gt), EzIO::Unescape(fields[k].substr(gt + 1)));
    }
    // Returning false ends the line walk at the first facts line.
    return false;
  });
}

}  // namespace

std::string ReadEntryComment(Prompter& prompter, std::string_view entryPath) {
  const std::optional<EntryAddress> address = AddressOf(entryPath);
  // A missing record file gives "" without opening the image, and so does a nonzero SetStreamAs
  // result.
  if (!address || !platform::Exists(ImageFiles::Named(address->imageName).Record())) return {};
  EzIO zio(prompter, platform::UserName());
  if (zio.SetStreamAs(address->imageName, 0)) return {};
  return zio.GetValue(RecordPath(address->inside));
}

bool WriteEntryComment(Prompter& prompter, std::string_view entryPath, std::string_view comment,
                       std::string& error) {
  const std::optional<EntryAddress> address = AddressOf(entryPath);
  if (!address) {
    error = std::string(entryPath) + " is no entry of a disk image.";
    return false;
  }
  return WriteFactsRecord(prompter, address->imageName, RecordPath(address->inside), comment,
                          error);
}

std::map<std::string, std::string> FolderComments(const EzIO& reader, std::string_view folder) {
  while (folder.starts_with('\\')) folder.remove_prefix(1);
  while (folder.ends_with('\\')) folder.remove_suffix(1);
  // The folder is trimmed of backslashes first: "\Docs\a.zip\" gives the prefix "note
  // Docs%5Ca.zip%5C", and the root gives just "note ".
  const std::string prefix = std::string(kCommentPrefix) +
                             Coded(folder.empty() ? std::string() : std::string(folder) + "\\");
  std::map<std::string, std::string> comments;
  ForEachFact(reader.DataPath(), [&](std::string_view name, std::string value) {
    if (!name.starts_with(prefix)) return;
    // A name that Uncoded rejects is skipped.
    std::optional<std::string> entry = Uncoded(name.substr(prefix.size()));
    // An entry of a folder further down.
    if (!entry || entry->empty() || entry->find('\\') != std::string::npos) return;
    // If a name comes twice, emplace keeps its first value.
    comments.emplace(std::move(*entry), std::move(value));
  });
  return comments;
}

void CopyEntryComments(Prompter& prompter, std::string_view from, std::string_view to) {
  std::vector<std::pair<std::string, std::string>> comments;
  ForEachFact(ImageFiles::Named(from).Record(), [&](std::string_view name, std::string value) {
    // Names are kept as stored, already coded, so they are written again unchanged.
    if (name.starts_with(kCommentPrefix)) comments.emplace_back(name, std::move(value));
  });
  // With nothing to copy, image `to` is never opened.
  if (comments.empty()) return;
  EzIO zio(prompter, platform::UserName());
  if (zio.SetStreamAs(to, 0)) return;
  for (const auto& [name, value] : comments) {
    zio.Record(std::string(il::kFactsFolder) + "\\" + name, value);
  }
  // The records added above are saved in one call, after all of them are set.
  zio.SaveRecords(to);
}

}  // namespace kavo::search
