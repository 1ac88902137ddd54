// The rows a search lists and the rules that decide which matches become rows: entries
// inside archives only while zip files are searched and no filter applies, the criteria test
// while a filter applies, and the running count and total size. The window turns rows into
// items of its list; the command-line tool prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enumerate.h"
#include "platform/progress.h"
#include "search/criteria.h"

namespace kavo::search {

enum class ResultKind { kFolder, kFile, kZip, kZipEntry };

// "folder", "file", "zip", "zipentry": the words scripts see.
std::string_view ResultKindWord(ResultKind kind);

struct ResultRow {
  // The item's full logical path. Inside an archive the archive's path is followed by "\"
  // and the entry's directories joined with "/" ("D:\a\b.zip/doc/x.txt" for a nested entry,
  // "D:\a\b.zip\x.txt" for one at the archive's root), as the image stores them.
  std::string path;
  std::string name;    // as listed; a directory inside an archive: its last part
  std::string folder;  // the path's parent, shown in the path column ("D:\" for the root)
  ResultKind kind = ResultKind::kFile;
  std::optional<std::uint64_t> size;  // bytes; none for folders
  std::string dateTime;               // "YYYY-MM-DD HH:MM:SS"; "" when unknown
  std::string zippedIn;               // the archive's name, for items inside an archive
  std::string extension;              // the type key (see TypeKey)
  bool operator==(const ResultRow&) const = default;
};

// Where rows go, a batch at a time (the window queues each batch to its own thread).
class SearchResultSink {
 public:
  virtual ~SearchResultSink() = default;
  virtual void Deliver(std::vector<ResultRow> rows) = 0;
};

// The text after the name's last ".", or " " when it has none.
std::string TypeKey(std::string_view name);

// The row of one image match, or nothing for a match that is no item (a drive root).
// `folder` is prefix + decoded folder code (ending with "\"), `file` the matching entry (empty
// when the folder itself matched), `info` its 45-byte info line ("" when unreadable).
std::optional<ResultRow> ImageMatchRow(std::string_view folder, std::string_view file,
                                       std::string_view info);
// The row of an entry met by the full scan in `folder` (a logical path ending with "\").
ResultRow FolderEntryRow(std::string_view folder, const platform::FolderEntry& entry);

struct ListingRules {
  bool zipEntries = true;  // "Search Within Zip Files", off for this search with a phrase
  // The filter: applies when one of its criteria is on.
  const SearchCriteria* criteria = nullptr;
  bool FilterActive() const { return criteria != nullptr && criteria->AnyOn(); }
};

// Takes matches one by one, keeps those the rules let through, counts them and hands them to
// the sink in batches. The owner calls Flush() at the end, after a stop too, for the tail.
class ResultList {
 public:
  static constexpr std::size_t kBatchRows = 256;

  ResultList(SearchResultSink& sink, ListingRules rules, const Progress* progress)
      : sink_(sink), rules_(rules), progress_(progress) {}
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  // A match from an image (see ImageMatchRow). `realPaths`: the image is of a local disk, so
  // the criteria test the file itself; otherwise they test the info line.
  void AddImageMatch(std::string_view folder, std::string_view file, std::string_view info,
                     bool realPaths);
  // An entry met by the full scan; the criteria test the file itself.
  void AddFolderEntry(std::string_view folder, const platform::FolderEntry& entry);
  void Flush();

  std::uint64_t Count() const { return count_; }
  std::uint64_t TotalBytes() const { return totalBytes_; }
  std::uint64_t Rejected() const { return rejected_; }  // failed the criteria

 private:
  bool Rejects(const ResultRow& row, std::string_view info, bool realPaths);
  void Add(ResultRow row);

  SearchResultSink& sink_;
  ListingRules rules_;
  const Progress* progress_;
  std::vector<ResultRow> batch_;
  std::uint64_t count_ = 0;
  std::uint64_t totalBytes_ = 0;
  std::uint64_t rejected_ = 0;
};

// --- Texts of a finished search -----------------------------------------------------------

// "N items(SIZE) named like TEXT", or "no items named like TEXT" followed by ". Try searching
// again from My Computer" when the search covered less than My Computer.
std::string ResultText(std::uint64_t count, std::uint64_t totalBytes, std::string_view text,
                       bool fromMyComputer);
// The key of a stored search: "Search result for " + text + ">" + place + ">" + text.
std::string StoredSearchKey(std::string_view text, std::string_view place);

}  // namespace kavo::search
