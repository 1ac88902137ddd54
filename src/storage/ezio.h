// The record store: record sets kept as ".nvi" record files in the program folder. Keys are
// paths (folder names separated by "\", then the record name); all records of one folder live
// on one folder line, whose folder part is coded against a dictionary of folder names kept in
// the file's first line. The same layout holds settings and whole disk images.
//
// One EzIO works on one record set at a time and is used from one thread. Reads (GetValue,
// ListAll) stream the record file after writing the current set when it is dirty; writes
// (Record, Move, SetData) work on the in-memory body, written by SaveRecords.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "storage/io.h"
#include "storage/prompter.h"
#include "storage/record_source.h"

namespace kavo {

// SetStreamAs flag bits.
constexpr int kStreamCreate = 1;  // create the record file when missing
constexpr int kStreamClear = 2;   // empty the record set
constexpr int kStreamReload = 8;  // select again only when another process wrote the file

// What ListAll lists: index 0 is the folder line itself (prefix and code, folder value), then
// the folder's entries, then the folders inside it. The three vectors have the same size.
struct FolderListing {
  std::vector<std::string> List;   // names
  std::vector<std::string> Value;  // values
  std::vector<std::string> FVal;   // info-line numbers, or the info lines with RestrictScan
  std::size_t entries = 0;         // List[1..entries] are entries; the rows after are folders
  std::error_code infoError;       // set when the info file could not be read
};

class EzIO {
 public:
  // `userName` names the default record set (userName + "'s settings").
  EzIO(Prompter& prompter, std::string userName);
  // The same store over another source of record files (e.g. a MemoryRecordSource).
  EzIO(Prompter& prompter, std::string userName, std::unique_ptr<RecordSource> source);

  bool SetStreamAs(std::string_view newRecName, int flag = 0);

  // The value of the key `path`, or `spare`. index 0: by name; -1: the folder value of the
  // folder `path`; k > 0: the k-th entry of the folder `path` as name + ">" + value. With
  // `gotIndex`, a lookup by name also gives the entry's ordinal (1 for the first entry; left
  // unchanged when absent). `nRecName` reads another record set and selects the current one
  // again afterwards.
  std::string GetValue(std::string_view path, std::string_view spare = {}, int index = 0,
                       std::string_view nRecName = {}, int* gotIndex = nullptr);

  // Writes the key `path`. index 0: by name; -1: the folder value; -2: the whole folder line
  // (an empty value deletes it); k > 0: insert as the k-th entry, or with `del` keep only the
  // first k entries of the folder `path`. Returns true only when an insert position lies
  // beyond the folder's last entry.
  bool Record(std::string_view path, std::string_view value, bool save = false, int index = 0,
              bool del = false, bool unSorted = false);

  // Writes the dirty record sets named in `records` ("|"-separated; empty = all). Without
  // `keep` their cached copies are dropped. True when every write succeeded.
  bool SaveRecords(std::string_view records = {}, bool keep = false);
  void SetData(std::string newData);
  bool Move(std::string_view source, std::string_view dest, int replace = 0);

  std::string EncFolder(std::string_view folder, int fStart = 0);
  std::string DecodeFolder(std::string_view code) const;

  // Lists the folder `container` (see FolderListing). Returns the upper bound of List (0 when
  // the folder has no line), or -1 when RestrictScan could not read the info file.
  int ListAll(std::string_view container, FolderListing& out, bool allFolders = false,
              bool restrictScan = false, bool cleanData = false);

  // A case-sensitive record set keeps the letter case of its names: folder names, folder
  // codes and entry names compare exactly, so "Pod" and "pod" are two folders. Others (every
  // settings set, and images made before the mark existed) ignore case. The mode is stored in
  // the record file's header; set it on a new or just cleared set, before any folder is coded.
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

  bool Locked() const { return locked_; }
  void SetLocked(bool locked) { locked_ = locked; }
  const std::string& DataPath() const { return dataPath_; }
  const std::string& RecName() const { return recName_; }
  const std::string& UserName() const { return userName_; }
  const std::string& Body() const { return body_; }
  std::optional<platform::FileTime> SavedFileTime() const { return savedFileTime_; }
  bool IsDirty(std::string_view recName) const;

  // The record file of a record set: program folder + "\" + name + ".nvi".
  static std::string RecordFilePath(std::string_view recName);
  // The same, in the folder of this store's source.
  std::string SetFilePath(std::string_view recName) const;
  static std::string Escape(std::string_view value);
  static std::string Unescape(std::string_view stored);

 private:
  struct SetRow {
    std::string name;
    std::string header;
    std::string body;
    bool dirty = false;
  };

  SetRow* CurrentRow();
  void StashCurrent();
  void ResetDictionary();
  void LoadBodyIfEmpty();
  void SaveIfDirty();
  std::size_t FindFolderLine(std::string_view code) const;
  std::size_t GroupedInsertPosition(std::string_view code) const;
  void InsertFolderLine(std::string_view code, std::string_view name, std::string_view escaped,
                        bool unSorted);
  void TrimEntries(std::size_t lineStart, int keep);
  void WriteToFoundLine(std::size_t lineStart, std::size_t codeSize, std::string_view name,
                        std::string_view escaped, int index, bool del, bool& beyondLast);
  void ReplaceCodeAtLineStarts(std::string_view from, std::string_view to);
  bool ReadInfoLines(FolderListing& out) const;
  std::string HeaderText() const;

  Prompter& prompter_;
  std::unique_ptr<RecordSource> source_;
  std::string userName_;
  bool locked_ = false;
  std::string dataPath_;
  std::string recName_;
  std::string body_;
  // The folder dictionary (index 0 unused). A set's header stays in its file until the names
  // are needed, and then as text until a folder code is made or decoded: a search that finds
  // nothing never reads them (an image's header holds every folder name).
  std::vector<std::string>& Dictionary() const;
  void ReadUnreadHeader() const;
  std::optional<std::string_view> DictionaryName(std::size_t index) const;
  mutable std::vector<std::string> dictionary_{""};
  mutable std::optional<std::string> pendingHeader_;
  mutable std::vector<std::size_t> headerStarts_;  // field offsets in pendingHeader_, or none
  mutable std::string unreadHeaderPath_;  // the file whose first line is the header, or ""
  std::string DictionaryKey(std::string_view name) const;
  bool caseSensitive_ = false;
  std::unordered_map<std::string, int> dictionaryIndex_;  // DictionaryKey(name) -> index
  bool dictionaryReady_ = false;
  std::vector<SetRow> sets_;
  std::map<std::string, std::size_t, std::less<>> setIndex_;
  std::optional<platform::FileTime> savedFileTime_;
};

}  // namespace kavo
