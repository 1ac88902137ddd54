// Turns the entries of one zip archive into image lines: the archive's root line and one line
// per directory, each with its info lines grouped behind it so that the info line of entry k
// of a line is found at position s + k (s: the sum of the prefixes of the lines above it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kavo::zip_lines {

// An entry name as the image shows it: UTF-8 when the bytes are valid UTF-8, else read as
// Windows-1252; then every "/"-separated part mapped as a host name is, so that no "|", ">",
// "\" or line break can reach a record line.
std::string DecodeEntryName(std::string_view raw);

// The name column of an entry's info line: the first 11 characters of the last 12 of its full
// name (the whole name when it is shorter than 12). `name` is valid UTF-8.
std::string NameColumnText(std::string_view name);

// The info line of an entry (or of a directory that has no entry of its own).
std::string EntryInfoLine(std::uint64_t uncompressedSize, std::string_view dateTime,
                          std::string_view name);

// Collects an archive's entries, in the order they were listed, and lays out its lines.
class ArchiveLines {
 public:
  // `archiveCode`: the archive file's folder code without its final ">". `archiveInfoLine`:
  // the archive file's own info line, which the builder writes before the entries; the root
  // line's continuation lines repeat it.
  // With `exactCase` directories whose names differ only in letter case are two lines.
  ArchiveLines(std::string_view archiveCode, std::string_view archiveInfoLine,
               bool exactCase = false);

  // One entry: its decoded full name and its info line.
  void Add(std::string_view name, std::string infoLine);

  // Appends the lines text (CR LF before each line) and the info lines that go with it, in
  // line order. Moves the info lines out: call it once.
  void Finish(std::string& lines, std::vector<std::string>& infoLines);

 private:
  struct Entry {
    std::string name;
    std::string infoLine;
  };
  // A line and the lines that continue it.
  struct Group {
    std::string code;                    // without the final ">"
    std::string directory;               // "" for the root, else "d/" (decoded)
    std::optional<std::string> ownInfo;  // from the directory's own entry "d/"
    std::vector<Entry> entries;          // files, in listing order
    std::vector<std::string> unnamed;    // further "d/" entries: counted, but name nothing
  };

  Group& GroupFor(std::string_view directory);
  static void FinishGroup(Group& group, std::string_view ownInfo, bool ownInfoWritten,
                          std::string& lines, std::vector<std::string>& infoLines);

  std::string archiveCode_;
  std::string archiveInfoLine_;
  std::vector<Group> groups_;  // the root first
  bool exactCase_;
  std::unordered_map<std::string, std::size_t> byFolded_;  // (folded) directory -> group
};

}  // namespace kavo::zip_lines
