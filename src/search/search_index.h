// The search index beside a disk image (search_index_format.h): written from the record file
// after a build, read by the lookup to visit only the folder lines that can hold a match of
// a rare or absent text instead of every line of the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_system.h"

namespace kavo::search {

// "...\C.nvi" -> "...\C-Search.idx".
std::string SearchIndexPath(std::string_view recordPath);

// The index of a record file whose text is `recordText`, modified at `recordTime`, its lines
// gathered in `parts` pieces on as many threads (1 or 2; 0 chooses by size). The index is the
// same byte for byte either way.
std::string BuildSearchIndex(std::string_view recordText, platform::FileTime recordTime,
                             std::size_t parts = 0);

// Writes the index of the record file at `recordPath` beside it, through a temp file renamed
// into place. False (ec set) when the record file cannot be read or the index not written.
bool WriteSearchIndex(std::string_view recordPath, std::error_code& ec);

// The literal runs of a folded wildcard pattern: every text it matches holds each of them.
// Read as the matcher reads the pattern ("*", "?", "#" and bracket lists end a run; an
// unclosed "[" is a plain "[").
std::vector<std::string> LiteralRuns(std::string_view pattern);

class SearchIndex {
 public:
  struct Line {
    std::uint64_t start = 0;  // byte offset in the record file
    std::uint64_t end = 0;    // of its line break, or the end of the file
    std::uint64_t position = 0;
  };

  // The index at `indexPath` when it describes exactly the record file that is mapped as
  // `recordText` and was modified at `recordTime`, and is whole; nothing otherwise. The line
  // table is checked when lines are first asked for.
  static std::optional<SearchIndex> Open(std::string_view indexPath, std::string_view recordText,
                                         platform::FileTime recordTime);

  std::uint64_t LineCount() const { return lineCount_; }
  std::uint64_t InfoLines() const { return infoLines_; }
  Line LineAt(std::uint64_t line) const;

  // The folder lines (in file order) that can hold a text matching one of the folded
  // `patterns`; nothing when the index cannot narrow the search (a pattern without a run of
  // three plain bytes, or one whose rarest run is in many lines of a large image) or a
  // posting list read or the line table turns out damaged.
  std::optional<std::vector<std::uint32_t>> CandidateLines(
      const std::vector<std::string_view>& patterns) const;
  // A posting list read so far, or the line table, was damaged: the index must be written
  // again.
  bool Damaged() const { return damaged_; }

 private:
  struct Entry {
    std::uint32_t count = 0;
    std::string_view postings;
    std::uint32_t hash = 0;
  };
  std::optional<Entry> Find(std::uint32_t trigram) const;
  std::optional<std::vector<std::uint32_t>> Decode(const Entry& entry) const;
  std::optional<std::vector<std::uint32_t>> PatternLines(std::string_view pattern) const;
  std::uint64_t U64(std::size_t at) const;
  bool LineTableWhole() const;

  platform::MappedFile file_;
  std::string_view text_;
  std::uint64_t lineCount_ = 0;
  std::uint64_t infoLines_ = 0;
  std::uint64_t trigramCount_ = 0;
  std::uint64_t directory_ = 0;
  std::uint64_t postings_ = 0;
  std::uint64_t recordSize_ = 0;
  mutable bool damaged_ = false;
  mutable std::optional<bool> lineTableWhole_;
};

}  // namespace kavo::search
