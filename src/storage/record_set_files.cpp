#include "storage/record_set_files.h"

#include "platform/file_system.h"
#include "storage/record_layout.h"

namespace kavo {

namespace rl = record_layout;

namespace {

// Beside the target, with names no listing of record sets takes for a set of its own.
constexpr std::string_view kStagedSuffix = ".new";
constexpr std::string_view kCommitSuffix = ".commit";

std::string Staged(std::string_view path) { return std::string(path) + std::string(kStagedSuffix); }
std::string CommitMark(std::string_view record) {
  return std::string(record) + std::string(kCommitSuffix);
}

// A rename whose source is already gone was done by an earlier or a concurrent settle.
void MoveIfStaged(const std::string& target) {
  std::error_code ec;
  if (platform::Exists(Staged(target))) platform::RenameReplacing(Staged(target), target, ec);
}

}  // namespace

std::string InfoFileOf(std::string_view record) {
  if (record.ends_with(rl::kFileExtension)) record.remove_suffix(rl::kFileExtension.size());
  return std::string(record) + std::string(rl::kInfoFileSuffix);
}

bool ReplaceRecordSet(std::string_view fromRecord, std::string_view toRecord,
                      std::error_code& ec) {
  const std::string record(toRecord);
  const std::string info = InfoFileOf(toRecord);
  SettleRecordSet(record);
  if (platform::Exists(CommitMark(record))) {  // an old mark must not adopt a half-staged pair
    ec = std::make_error_code(std::errc::device_or_resource_busy);
    return false;
  }
  if (!platform::RenameReplacing(InfoFileOf(fromRecord), Staged(info), ec) ||
      !platform::RenameReplacing(fromRecord, Staged(record), ec) ||
      !platform::ReplaceFile(CommitMark(record), {}, ec)) {
    return false;  // no mark: the old pair stays; the next replacement renames over these
  }
  SettleRecordSet(record);  // a reader may be completing it too: both renames are idempotent
  if (platform::Exists(Staged(record)) || platform::Exists(Staged(info))) {
    ec = std::make_error_code(std::errc::io_error);
    return false;  // the mark stays: the next opening tries again
  }
  ec.clear();
  return true;
}

void SettleRecordSet(std::string_view record) {
  const std::string mark = CommitMark(record);
  if (!platform::Exists(mark)) return;  // a staged pair without a mark is not whole yet
  MoveIfStaged(InfoFileOf(record));
  MoveIfStaged(std::string(record));
  std::error_code ec;
  if (!platform::Exists(Staged(InfoFileOf(record))) && !platform::Exists(Staged(std::string(record)))) {
    platform::RemoveFile(mark, ec);
  }
}

void RemoveStagedRecordSet(std::string_view record) {
  std::error_code ec;
  platform::RemoveFile(Staged(InfoFileOf(record)), ec);
  platform::RemoveFile(Staged(record), ec);
}

}  // namespace kavo
