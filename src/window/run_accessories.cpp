// The window words of the Accessories lists and the backups.

#include "accessories/memo_layout.h"
#include "fileops/backup_files.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_list.h"
#include "platform/file_system.h"
#include "storage/utility_command.h"
#include "window/accessories_timer.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"

namespace kavo::window {
namespace {

// "Shift" (prefix, "first_last", source): versions first..last-1 move one number up; with
// first 1 the source becomes version 01. The new copy is made whole before anything moves.
std::string ShiftWord(const std::string& prefix, const std::string& range,
                      const std::string& source) {
  const std::size_t cut = prefix.rfind('\\');
  const std::size_t bar = range.find('_');
  if (cut == std::string::npos || bar == std::string::npos) return "bad arguments";
  const std::string folder = prefix.substr(0, cut);
  const int first = static_cast<int>(LeadingNumber(range.substr(0, bar)));
  const int last = static_cast<int>(LeadingNumber(range.substr(bar + 1)));
  if (first < 1 || last < first || last > fileops::kMaxVersionNumber) return "bad range";
  const std::string name = fileops::BackupFileName(source);
  std::error_code ec;
  platform::CreateFolder(folder, ec);
  const std::string pending = folder + "\\" + std::string(fileops::kPendingLead) + name;
  if (first == 1 && !fileops::CopyFileOver(source, pending, ec)) return ec.message();
  if (!fileops::ShiftVersions(folder, name, first, last, ec)) {
    platform::RemoveFile(pending, ec);
    return ec.message();
  }
  if (first == 1) {
    if (!platform::RenameReplacing(pending, fileops::VersionPath(folder, 1, name), ec)) {
      return ec.message();
    }
    fileops::WriteBackupDataFile(folder, source);
  }
  return {};
}

// "rep": the copy "x.txt.tmp" takes the place of "x.txt" in one step (the old file is never
// gone before the copy is there); a failure offers Retry.
std::string ReplaceWord(BrowserWindow& window, const std::string& copy) {
  const std::size_t dot = copy.rfind('.');
  const std::size_t slash = copy.rfind('\\');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  const std::string target = copy.substr(0, dot);
  for (;;) {
    std::error_code ec;
    if (platform::RenameReplacing(copy, target, ec)) return target;
    const Message problem{ec.message(), "Kavolane", MsgIcon::kCritical, MsgButtons::kRetryCancel};
    if (window.Ask().Show(problem) != MsgAnswer::kRetry) return {};
  }
}

}  // namespace

void RegisterAccessoriesWords(RunTable& table) {
  table.Register("bkload", [](BrowserWindow& window, std::string&, std::string&) {
    return std::to_string(window.Lists()->BackupLoad());
  });
  table.Register("mem", [](BrowserWindow& window, std::string& svar, std::string&) {
    return window.Lists()->EditMemo(svar);
  });
  table.Register("wall", [](BrowserWindow& window, std::string& svar, std::string&) {
    return window.Lists()->Wall(svar == "C");
  });
  // svar: prefix ">" range ">" source.
  table.Register("shift", [](BrowserWindow&, std::string& svar, std::string&) {
    const std::size_t first = svar.find('>');
    const std::size_t second = first == std::string::npos ? first : svar.find('>', first + 1);
    if (second == std::string::npos) return std::string("bad arguments");
    return ShiftWord(svar.substr(0, first), svar.substr(first + 1, second - first - 1),
                     svar.substr(second + 1));
  });
  table.Register("rep", [](BrowserWindow& window, std::string& svar, std::string&) {
    return ReplaceWord(window, svar);
  });
  // svar: the list; svar1: the path. The kind comes from the path itself.
  table.Register("nwfv", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    if (window.Store() == nullptr || svar1.empty()) return std::string();
    const bool folder =
        (platform::Attributes(svar1).value_or(0) & platform::kAttrDirectory) != 0;
    fileops::SelectSettings(*window.Store(), true);
    fileops::WriteListEntry(*window.Store(), svar, svar1, folder);
    window.Store()->SaveRecords();
    return std::string();
  });
}

}  // namespace kavo::window
