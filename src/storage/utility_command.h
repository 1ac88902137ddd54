// The utility command library: small services that menus, toolbars and deferred actions ask
// for by command word (path tests, time units, drives, priority, waits, item list tweaks).
// Code that knows what it wants calls the typed functions below; the words exist for callers
// that only carry text. Each file of the library registers its own words; other parts of the
// program add theirs with UtilityCommands().Register.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "storage/prompter.h"

namespace kavo {

// A command word table. Words are matched exactly (letter case counts). Registering a word
// again replaces its handler. Lookups copy the handler out, so a handler may dispatch again
// (or register) while it runs.
template <typename Handler>
class WordTable {
 public:
  void Register(std::string word, Handler handler) {
    std::unique_lock lock(mutex_);
    handlers_.insert_or_assign(std::move(word), std::move(handler));
  }
  // The handler of `word`; an empty one when the word is unknown.
  Handler Find(std::string_view word) const {
    std::shared_lock lock(mutex_);
    const auto it = handlers_.find(word);
    return it == handlers_.end() ? Handler() : it->second;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

// One damaged item as the item list shows it ("zer").
struct DamagedItem {
  std::string key;          // folder + name
  std::string name;         // the item's text
  std::string iconKey;      // the last 3 characters of the name
  std::string folder;       // first column
  std::string description;  // second column: why it could not be read
};

// What the item list does for the utility commands. The window implements it.
class ItemListSink {
 public:
  virtual ~ItemListSink() = default;
  virtual void AddDamagedItem(const DamagedItem& item) = 0;  // and repaints the list
  virtual std::size_t ItemCount() const = 0;
  virtual void ShowCorruptCount(std::string_view statusText) = 0;  // status panel 2
  virtual void RemoveItem(std::string_view key) = 0;               // no-op when not listed
  // The text of the item's column with that raw title ("Type", " Size"); "" when unknown.
  virtual std::string ColumnText(std::string_view /*key*/, std::string_view /*title*/) const {
    return {};
  }
};

// A copy, move or delete as the file-operation words ("Cpy", "Cpm", "Kil") ask for it.
struct FileOperationRequest {
  enum class Kind { kCopy, kMove, kDelete };
  Kind kind = Kind::kCopy;
  std::vector<std::string> sources;  // logical paths
  // Copy and move: an existing folder to go into, or, for one source, the item's new path.
  std::string target;
  // Shell-style bits: 4 no progress shown, 16 no questions (clashes are replaced),
  // 64 allow undo (a delete goes to the Trash, and the operation can be taken back).
  int flags = 0;
};
inline constexpr int kOpSilent = 4;
inline constexpr int kOpNoConfirmation = 16;
inline constexpr int kOpAllowUndo = 64;

// Who carries out file operations for the words. The window runs them with its progress and
// question dialogs; without one the words run them on the calling thread with the prompter.
class FileOperationSink {
 public:
  virtual ~FileOperationSink() = default;
  // 0 when every item went; otherwise non-zero (stopped, declined, or items failed).
  virtual int Run(const FileOperationRequest& request) = 0;
};

// The window's display names of places ("Sh", "Shrt"). Folder paths have no trailing "\".
struct DisplayPaths {
  std::string myComputer;
  std::string documents;
  std::string desktop;
  std::map<std::string, std::string, std::less<>> drives;  // "c:" -> "Local Disk (C:)"
};

// What the commands of both dispatchers may use. The window keeps one; start-up and
// installation make their own.
struct UtilityContext {
  explicit UtilityContext(Prompter& prompterIn) : prompter(prompterIn) {}

  Prompter& prompter;
  ItemListSink* items = nullptr;  // without one, "zer" and "-FiL" leave the list alone
  FileOperationSink* fileOperations = nullptr;  // none: the words work on the calling thread
  DisplayPaths paths;
  // "Sleep" calls it before and after each step so the caller's pending work can run; true
  // ends the wait early. None: plain waiting.
  std::function<bool()> between;
  // "ASK" calls it before and after the input box; the window gives the preview picture the
  // focus when it is visible. None: nothing happens.
  std::function<void()> focusPreview;
};

using UtilityHandler = std::function<std::string(UtilityContext& context, std::string& a1,
                                                 std::string& a2, std::string& a3)>;
using UtilityCommandTable = WordTable<UtilityHandler>;

// The process-wide table, holding the library's own words from first use.
UtilityCommandTable& UtilityCommands();

// Runs the command `word`. The arguments are changed only where a command says so; an
// unknown word returns "" and changes nothing.
std::string UtilityCommand(UtilityContext& context, std::string_view word, std::string& a1,
                           std::string& a2, std::string& a3);

// Each file of the library registers its words through one of these (when the table is built).
void RegisterTimeWords(UtilityCommandTable& table);
void RegisterPathWords(UtilityCommandTable& table);
void RegisterDriveWords(UtilityCommandTable& table);
void RegisterProcessWords(UtilityCommandTable& table);
void RegisterItemWords(UtilityCommandTable& table);
void RegisterItemInfoWords(UtilityCommandTable& table);  // item_info.cpp
void RegisterQuestionWords(UtilityCommandTable& table);
void RegisterFileOperationWords(UtilityCommandTable& table);  // fileops/file_operation_words.cpp

// --- Numbers as command texts carry them -------------------------------------------------

// The number a text begins with (blanks before it skipped; sign, digits, one decimal point);
// 0 when it begins with none. `length` receives the characters read, blanks included.
double LeadingNumber(std::string_view text, std::size_t* length = nullptr);
// LeadingNumber rounded to a whole number (halves to even, as the program always rounded).
long long WholeNumber(std::string_view text);
// WholeNumber kept inside int (priorities, error numbers).
int SmallWholeNumber(std::string_view text);
// A number as the program writes it into texts: up to 15 significant digits, no trailing
// zeros, no exponent below 1E+15 ("1.5", "2", "0.25", "1.66666666666667").
std::string NumberText(double value);

// --- Characters (code points of UTF-8 text) ------------------------------------------------

std::size_t CharCount(std::string_view text);
// Byte length of the first `chars` characters of `text` (all of it when shorter).
std::size_t PrefixBytes(std::string_view text, std::size_t chars);

// --- Durations ----------------------------------------------------------------------------

// "5 Secs", "1 Min", "1.5 Mins", "2 Days", "1 Month" (months of 31 days).
std::string SecondsToWords(long long seconds);
// "5m" -> "300", "1.5h" -> "5400", "3 d" -> "259200", "2" -> "172800" (no unit: days),
// "4w" -> "0" (an unknown unit counts nothing).
std::string WordsToSeconds(std::string_view words);
// Whole minutes and the remaining seconds, each at least two digits: 125 -> "02:05".
std::string MinutesSeconds(long long seconds);
// " Term Backup: 2 Copies Updatable After 1 Hr", or " Term Backup: None" for no copies.
std::string BackupTermText(std::string_view count, long long delaySeconds);

// --- Paths and names ----------------------------------------------------------------------

// Lower-cases `text` in place; true when it holds ":", "\" or "/" or begins with "my ",
// "des", "wl" or "archives" (the names of the program's own places).
bool IsPathLike(std::string& text);
// No 8.3 names on our hosts: the path itself, cut at 200 characters, trailing blanks removed.
std::string ShortPathForm(std::string_view path);
// The text up to, not including, its first NUL (buffers filled by the system).
std::string_view TextBeforeNul(std::string_view text);
// "Archives\HD\C:\a\b" -> "HD C:" with `inside` = "Archives\a\b"; `inside` is left alone
// when the image path has no "\" after the image name.
std::string SplitArchivePath(std::string_view path, std::string& inside);
// "c:" -> "c:\"; anything but a bare drive is returned as it is.
std::string AddRootSeparator(std::string_view text);

// --- Errors as the person reads them ------------------------------------------------------

// The program's run-time error numbers (53 file not found, 70 permission denied, ...); the
// numbers travel as texts between commands, as "zer" receives them.
int ErrorNumber(std::error_code ec);
// The text shown for an error number; "Error N" for a number the program does not name.
std::string ErrorDescription(int number);
// The text shown for a failure of the platform layer ("" when ec is not set).
std::string ErrorDescription(std::error_code ec);

// --- Item list ----------------------------------------------------------------------------

// "zer": lists folder + name as damaged and shows the new count. Error 53 means the item was
// listed but cannot be opened: "Corrupted file"; any other number shows its description.
void ListDamagedItem(UtilityContext& context, std::string_view folder, std::string_view name,
                     int errorNumber);
// "-FiL": deletes the file, read-only or not; removes the item keyed `path` from the list
// when the file is gone afterwards. The error description, or "".
std::string DeleteListedFile(UtilityContext& context, std::string_view path);

// --- Questions ----------------------------------------------------------------------------

// An input box; "" when cancelled. With `focusPreview` the context's preview hook runs before
// and after the box.
std::string AskText(UtilityContext& context, std::string_view prompt, std::string_view title,
                    std::string_view initial, bool focusPreview);
// "f1"/"f2": makes room for a new file (`folder` false) or folder of that path. "" when
// nothing of that kind exists there or the old one was moved to path + ".temp" (after a Yes);
// the path when the person said No; the error description when the move failed.
std::string MakeRoomFor(UtilityContext& context, std::string_view path, bool folder);

}  // namespace kavo
