// File primitives over logical paths. Every call maps the path through the drive table; a
// path that maps to no host path fails with std::errc::no_such_file_or_directory.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform {

using FileTime = std::chrono::system_clock::time_point;

// Windows attribute values, kept so that callers can test bits as the rest of the code does.
enum Attribute : std::uint32_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32,
  kAttrReparsePoint = 1024,  // a symbolic link: walkers never descend through one
};

struct FileStatus {
  std::uint64_t size = 0;
  FileTime modified{};
  std::uint32_t attributes = 0;
  bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

bool Exists(std::string_view path);  // file, folder or anything else
std::optional<FileStatus> Status(std::string_view path, std::error_code& ec);
// True when `path` itself is a symbolic link (Status reports what it points at).
bool IsSymbolicLink(std::string_view path);
std::optional<std::uint64_t> FileSize(std::string_view path);
std::optional<FileTime> ModifiedTime(std::string_view path);
std::optional<std::uint32_t> Attributes(std::string_view path);

enum class OpenMode {
  kRead,          // existing file, read only
  kWrite,         // read and write; created when missing, never shortened
  kWriteTruncate  // read and write; created when missing, emptied when present
};

// An open file. Move-only; closes itself.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File Open(std::string_view path, OpenMode mode, std::error_code& ec);
  // Like Open for reading, but gives up when opening takes longer than `limit` (a sleeping or
  // vanished drive); ec is then std::errc::timed_out. The open that hangs is abandoned: it
  // finishes, and closes its file, on its own thread.
  static File OpenForReadWithin(std::string_view path, std::chrono::milliseconds limit,
                                std::error_code& ec);

  bool IsOpen() const { return fd_ >= 0; }
  std::optional<std::uint64_t> Size(std::error_code& ec) const;
  // Reads up to out.size() bytes at `offset` (0-based); fewer only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) const;
  // Writes all of `data` at `offset` (0-based).
  bool WriteAt(std::uint64_t offset, std::string_view data, std::error_code& ec);
  bool Sync(std::error_code& ec);
  void Close();

 private:
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The whole file. Empty with ec set on failure.
std::string ReadWholeFile(std::string_view path, std::error_code& ec);

// Replaces `path` by `data` so that a crash leaves either the old or the new file, never a
// mix: a temp file beside it is written, flushed and renamed over it. The attributes of an
// existing file are kept.
bool ReplaceFile(std::string_view path, std::string_view data, std::error_code& ec);

// Refuses to replace an existing `to` (std::errc::file_exists), as on Windows.
bool RenameFile(std::string_view from, std::string_view to, std::error_code& ec);
// Renames a file over an existing `to` in one step (both on one drive): readers see the old
// file or the new one, never neither. For putting a finished file in place.
bool RenameReplacing(std::string_view from, std::string_view to, std::error_code& ec);
bool RemoveFile(std::string_view path, std::error_code& ec);
// Gives `to` the access rights of `from`: a file rewritten through a temp file must not end
// up readable by more people than the one it replaces.
bool CopyPermissions(std::string_view from, std::string_view to, std::error_code& ec);
bool CreateFolder(std::string_view path, std::error_code& ec);  // with missing parents

// A read-only view of a whole file, kept valid by the mapping: a view taken from Text() must
// not outlive the MappedFile. An atomic replace of the file does not disturb a live mapping.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // `whole`: the caller reads every byte, so the pages are brought in at once rather than one
  // fault at a time; leave it off for files read here and there (info files).
  static MappedFile Open(std::string_view path, std::error_code& ec, bool whole = false);
  std::string_view Text() const { return {data_, size_}; }

 private:
  void Release();
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::string copy_;  // small files are read, not mapped: a mapping costs more than the read
};

}  // namespace kavo::platform
