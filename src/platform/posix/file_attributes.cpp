#include "platform/posix/file_attributes.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace kavo::platform::posix {

namespace {

// As on Windows, read-only means "this user may not change it"; a read-only file system
// counts too (EROFS).
bool IsWritableAt(int dirFd, const char* name) {
  return faccessat(dirFd, name, W_OK, AT_EACCESS) == 0;
}

}  // namespace

FileTime ToFileTime(const timespec& time) {
  const auto sinceEpoch =
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
  return FileTime(std::chrono::duration_cast<FileTime::duration>(sinceEpoch));
}

std::uint32_t TypeAttributes(std::string_view lastName, const struct stat& st) {
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  if (lastName.starts_with('.')) attributes |= kAttrHidden;
  return attributes;
}

std::uint32_t AttributesAt(int dirFd, const char* name, std::string_view lastName,
                           const struct stat& st) {
  std::uint32_t attributes = TypeAttributes(lastName, st);
  if (!S_ISLNK(st.st_mode) && !IsWritableAt(dirFd, name)) attributes |= kAttrReadOnly;
  return attributes;
}

// A drive's folders are listed one after another: who we are and whether the file system is
// mounted read-only are kept per thread and device for a moment, not asked for every folder
// (five calls each, a tenth of an image build's reading).
WriteAccess WriteAccess::ForFolder(int dirFd, dev_t device) {
  struct Kept {
    dev_t device = 0;
    std::chrono::steady_clock::time_point at;
    WriteAccess access;
  };
  thread_local std::optional<Kept> kept;
  constexpr auto kKeptFor = std::chrono::seconds(1);
  const auto now = std::chrono::steady_clock::now();
  if (device != 0 && kept && kept->device == device && now - kept->at < kKeptFor) {
    return kept->access;
  }
  WriteAccess access;
  access.uid_ = geteuid();
  access.gid_ = getegid();
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    access.groups_.resize(static_cast<std::size_t>(count));
    const int got = getgroups(count, access.groups_.data());
    access.groups_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  struct statvfs fs {};
  access.readOnlyFileSystem_ = fstatvfs(dirFd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  if (device != 0) kept = Kept{device, now, access};
  return access;
}

bool WriteAccess::MayWrite(const struct stat& st) const {
  if (readOnlyFileSystem_) return false;
  if (uid_ == 0) return true;
  if (st.st_uid == uid_) return (st.st_mode & S_IWUSR) != 0;
  const bool inGroup =
      st.st_gid == gid_ || std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end();
  return (st.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) != 0;
}

std::uint32_t ListedAttributes(const WriteAccess& access, std::string_view lastName,
                               const struct stat& st) {
  std::uint32_t attributes = TypeAttributes(lastName, st);
  if (!S_ISLNK(st.st_mode) && !access.MayWrite(st)) attributes |= kAttrReadOnly;
  return attributes;
}

}  // namespace kavo::platform::posix
