/*
 * Answers status queries and performs single-step file operations on logical paths, each first
 * mapped to a host path by MapToHost; a path that does not map fails with MapToHost's error.
 * Status builds a FileStatus from stat, and falls back to the link's own lstat when the link
 * dangles. FileSize, ModifiedTime, Attributes and Exists are Status with its error dropped.
 * RenameReplacing and RemoveFile call BeforeFileStep just before the host call, which runs the
 * hook installed by SetFileStepHookForTesting, if one is set.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/file_steps.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"

namespace kavo::platform {

namespace {

// Loaded with relaxed order, because only the pointer itself is shared.
std::atomic<FileStepHook> fileStepHook{nullptr};

using posix::LastError;

std::uint32_t AttributesOf(const std::string& hostPath, const struct stat& st) {
  return posix::AttributesAt(AT_FDCWD, hostPath.c_str(), posix::LastName(hostPath), st);
}

// Follows a symbolic link; a dangling one is reported as itself, so that what a folder
// listing shows always has a status.
bool StatHost(const std::string& hostPath, struct stat& st, std::error_code& ec) {
  if (stat(hostPath.c_str(), &st) == 0) return true;
  // The first error is kept, since it is the one reported when lstat also fails or finds something
  // that is not a link.
  const std::error_code failure = LastError();
  if (lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
  ec = failure;
  return false;
}

std::optional<FileStatus> StatusQuiet(std::string_view path) {
  std::error_code ec;
  return Status(path, ec);
}

}  // namespace

bool Exists(std::string_view path) { return StatusQuiet(path).has_value(); }

std::optional<FileStatus> Status(std::string_view path, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  struct stat st {};
  if (!host || !StatHost(*host, st, ec)) return std::nullopt;
  FileStatus status;
  status.attributes = AttributesOf(*host, st);
  // A folder has no size of its own, as on Windows.
  status.size = status.IsDirectory() ? 0 : static_cast<std::uint64_t>(st.st_size);
  status.modified = posix::ToFileTime(st.st_mtim);
  return status;
}

bool IsSymbolicLink(std::string_view path) {
  std::error_code ec;
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  struct stat st {};
  // lstat does not follow the link, so this is true only for the link itself, whether or not its
  // target exists.
  return host && lstat(host->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
  const std::optional<FileStatus> status = StatusQuiet(path);
  if (!status) return std::nullopt;
  return status->size;
}

std::optional<FileTime> ModifiedTime(std::string_view path) {
  const std::optional<FileStatus> status = StatusQuiet(path);
  if (!status) return std::nullopt;
  return status->modified;
}

std::optional<std::uint32_t> Attributes(std::string_view path) {
  const std::optional<FileStatus> status = StatusQuiet(path);
  if (!status) return std::nullopt;
  return status->attributes;
}

std::string ReadWholeFile(std::string_view path, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  if (!host) return {};
  return posix::ReadHostFile(*host, ec);
}

bool RenameFile(std::string_view from, std::string_view to, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> hostFrom = posix::MapToHost(from, ec);
  const std::optional<std::string> hostTo = posix::MapToHost(to, ec);
  if (!hostFrom || !hostTo) return false;
  return posix::RenameNoReplace(*hostFrom, *hostTo, ec);
}

bool RenameReplacing(std::string_view from, std::string_view to, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> hostFrom = posix::MapToHost(from, ec);
  const std::optional<std::string> hostTo = posix::MapToHost(to, ec);
  if (!hostFrom || !hostTo) return false;
  BeforeFileStep();
  // rename replaces an existing target in a single step.
  if (rename(hostFrom->c_str(), hostTo->c_str()) == 0) return true;
  ec = LastError();
  return false;
}

bool CopyPermissions(std::string_view from, std::string_view to, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> hostFrom = posix::MapToHost(from, ec);
  const std::optional<std::string> hostTo = posix::MapToHost(to, ec);
  if (!hostFrom || !hostTo) return false;
  struct stat info {};
  // Only the permission, setuid, setgid and sticky bits (07777) are copied, and stat and chmod
  // both follow links; if either call fails, ec holds its errno.
  if (stat(hostFrom->c_str(), &info) == 0 && chmod(hostTo->c_str(), info.st_mode & 07777) == 0) {
    return true;
  }
  ec = LastError();
  return false;
}

bool RemoveFile(std::string_view path, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  if (!host) return false;
  BeforeFileStep();
  if (unlink(host->c_str()) == 0) return true;
  ec = LastError();
  return false;
}

bool CreateFolder(std::string_view path, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  return host && posix::MakeHostFolders(*host, ec);
}

FileStepHook SetFileStepHookForTesting(FileStepHook hook) { return fileStepHook.exchange(hook); }

void BeforeFileStep() {
  // Runs the hook, if one is set, just before a step that changes the file system, so that a test
  // can act between steps.
  if (const FileStepHook hook = fileStepHook.load(std::memory_order_relaxed)) hook();
}

}  // namespace kavo::platform
