// Answering a name search from a stored record set (a disk image) without touching the disk
// it describes: the folder lines under a folder are scanned, every entry name is matched
// against the patterns, and each match gets its info line (size, date, kind) by position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/progress.h"
#include "storage/ezio.h"

namespace kavo::search {

// Texts kept in a few large blocks: one allocation per block, not one per piece, and a piece
// never moves once kept.
class TextStore {
 public:
  std::string_view Keep(std::string_view text);

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// What the texts of the matches point into: the mapped record and info files, and the store
// for the pieces found nowhere in them (lines of older code pages, decoded folders).
struct MatchTexts {
  platform::MappedFile records;
  platform::MappedFile info;
  TextStore kept;
};

// The texts are views into the result's MatchTexts: valid while the result (or a copy of it)
// lives.
struct ImageMatch {
  std::string_view path;       // the folder: its code as stored (short paths) or its decoded path
  std::string_view file;       // the entry; empty when the folder itself matched
  std::string_view info;       // its 45-byte info line ("" when the info file could not give it)
  std::uint64_t position = 0;  // the info-line number
};

struct FindOptions {
  bool foldersOnly = false;   // list folders whose own name matches, never their entries
  bool includeValue = false;  // match "name>value" instead of the name alone
  bool shortPath = false;     // keep folder codes undecoded (decode only what gets shown)
  bool useIndex = true;       // read the search index beside the image when it is current
};

struct FindResult {
  bool found = false;    // at least one match, and not stopped
  bool stopped = false;  // the progress asked to stop: no matches are returned
  std::vector<ImageMatch> matches;
  std::shared_ptr<const MatchTexts> texts;  // what the matches point into
  std::uint64_t infoLines = 0;  // the info lines the record file's prefixes add up to
  bool indexUsed = false;       // only the lines the search index named were read
  bool indexOutdated = false;   // the index is missing, older than the image or damaged
};

// Searches the current record set of `store` (which may be locked) for entries below the
// folder `container` (empty: everywhere) whose names match any of the ";"-separated
// `patterns`, ignoring case. The matches of the folders inside `container` come first, then
// those of `container`'s own line, each in file order. A missing record file finds nothing.
FindResult Find(EzIO& store, std::string_view container, std::string_view patterns,
                const FindOptions& options, const Progress* progress = nullptr);

}  // namespace kavo::search
