// Copy and move of files and folder trees.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/shell_host.h"
#include "platform/posix/shell_seams.h"
#include "platform/shell.h"

namespace kavo::platform {

namespace posix {

namespace {

// A folder being filled stays writable for us; its own mode goes on when it is done.
constexpr mode_t kFolderModeWhileFilling = S_IRWXU;
constexpr mode_t kKeptFolderModeBits = S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX;

std::string ChildPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::optional<std::vector<std::string>> ListNames(const std::string& folder, std::error_code& ec) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) {
    ec = LastError();
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  if (errno == 0) return names;
  ec = LastError();
  return std::nullopt;
}

std::optional<std::string> ReadLinkText(const std::string& hostPath, std::error_code& ec) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = readlink(hostPath.c_str(), text.data(), text.size());
  if (length < 0) {
    ec = LastError();
    return std::nullopt;
  }
  if (static_cast<std::size_t>(length) == text.size()) {  // possibly cut short
    ec = std::make_error_code(std::errc::filename_too_long);
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool CopyLink(const std::string& from, const std::string& to, const struct stat& source,
              Progress& progress, std::error_code& ec) {
  const std::optional<std::string> target = ReadLinkText(from, ec);
  if (!target) return false;
  if (symlink(target->c_str(), to.c_str()) != 0) {
    ec = LastError();
    return false;
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);  // a link's time is cosmetic
  progress.AddDone(1);
  if (Seams().afterFileCopied) Seams().afterFileCopied();
  return true;
}

bool CopyItem(const std::string& from, const std::string& to, Progress& progress,
              std::error_code& ec);

bool CopyChildren(const std::string& from, const std::string& to, Progress& progress,
                  std::error_code& ec) {
  const std::optional<std::vector<std::string>> names = ListNames(from, ec);
  if (!names) return false;
  for (const std::string& name : *names) {
    if (!CopyItem(ChildPath(from, name), ChildPath(to, name), progress, ec)) return false;
  }
  return true;
}

// Mode and time go on last, after the children: their arrival changes the folder's time,
// and a read-only source folder must still take them. Also after a stop, so that the part
// that was copied looks like its source.
bool CopyFolder(const std::string& from, const std::string& to, const struct stat& source,
                Progress& progress, std::error_code& ec) {
  if (mkdir(to.c_str(), kFolderModeWhileFilling) != 0) {
    ec = LastError();
    return false;
  }
  const bool filled = CopyChildren(from, to, progress, ec);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  const bool kept = chmod(to.c_str(), source.st_mode & kKeptFolderModeBits) == 0 &&
                    utimensat(AT_FDCWD, to.c_str(), times, 0) == 0;
  if (filled && !kept) ec = LastError();
  if (filled && kept) progress.AddDone(1);
  return filled && kept;
}

bool CopyItem(const std::string& from, const std::string& to, Progress& progress,
              std::error_code& ec) {
  if (progress.Yield()) return Canceled(ec);
  const std::optional<struct stat> source = LinkStatus(from, ec);
  if (!source) return false;
  if (S_ISDIR(source->st_mode)) return CopyFolder(from, to, *source, progress, ec);
  if (S_ISREG(source->st_mode)) return CopyHostFile(from, to, progress, ec);
  if (S_ISLNK(source->st_mode)) return CopyLink(from, to, *source, progress, ec);
  return true;  // a FIFO, socket or device holds no data a copy could carry
}

std::optional<std::string> RealPath(const std::string& hostPath, std::error_code& ec) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(hostPath.c_str(), nullptr),
                                                       &std::free);
  if (resolved) return std::string(resolved.get());
  ec = LastError();
  return std::nullopt;
}

// Resolved, so that a link on the way cannot hide that `to` lies inside `from`.
bool IsInsideFolder(const std::string& to, const std::string& from, std::error_code& ec) {
  const std::optional<std::string> folder = RealPath(from, ec);
  const std::optional<std::string> parent = RealPath(std::string(ParentPath(to)), ec);
  return folder && parent && IsUnderRoot(*parent, *folder);
}

struct Endpoints {
  std::string from;
  std::string to;
};

// Both host paths, once the source exists, the target does not, and a folder is not asked
// to go inside itself.
std::optional<Endpoints> CheckEndpoints(std::string_view from, std::string_view to,
                                        TransferMode mode, std::error_code& ec) {
  std::optional<std::string> fromHost =
      mode == TransferMode::kMove ? MapRemovableItem(from, ec) : MapToHost(from, ec);
  std::optional<std::string> toHost = MapToHost(to, ec);
  if (!fromHost || !toHost) return std::nullopt;
  const std::optional<struct stat> source = LinkStatus(*fromHost, ec);
  if (!source) return std::nullopt;
  struct stat target {};
  if (lstat(toHost->c_str(), &target) == 0) {
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
  }
  if (S_ISDIR(source->st_mode) && IsInsideFolder(*toHost, *fromHost, ec)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  if (ec) return std::nullopt;
  return Endpoints{std::move(*fromHost), std::move(*toHost)};
}

struct TreeSize {
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
  bool operator==(const TreeSize&) const = default;
};

// Files, links and folders counted, the bytes of regular files summed; what a copy skips
// (FIFOs, sockets, devices) is not counted.
bool AddTreeSize(const std::string& path, TreeSize& size, std::error_code& ec) {
  const std::optional<struct stat> st = LinkStatus(path, ec);
  if (!st) return false;
  if (S_ISREG(st->st_mode)) size.bytes += static_cast<std::uint64_t>(st->st_size);
  if (S_ISREG(st->st_mode) || S_ISLNK(st->st_mode) || S_ISDIR(st->st_mode)) ++size.items;
  if (!S_ISDIR(st->st_mode)) return true;
  const std::optional<std::vector<std::string>> names = ListNames(path, ec);
  if (!names) return false;
  for (const std::string& name : *names) {
    if (!AddTreeSize(ChildPath(path, name), size, ec)) return false;
  }
  return true;
}

// The copy of a move across file systems must be whole before the source goes: a source
// that grew or shrank while it was copied is kept (std::errc::io_error).
bool SameTreeSize(const std::string& from, const std::string& to, std::error_code& ec) {
  TreeSize source;
  TreeSize copy;
  if (!AddTreeSize(from, source, ec) || !AddTreeSize(to, copy, ec)) return false;
  if (source == copy) return true;
  ec = std::make_error_code(std::errc::io_error);
  return false;
}

// Within one file system a rename; across file systems a whole copy, and only then the
// delete of the source, so a stopped or failed move leaves the source as it was.
bool MoveHostItem(const Endpoints& item, Progress& progress, std::error_code& ec) {
  std::error_code renameError;
  if (Seams().moveRename(item.from, item.to, renameError)) {
    progress.AddDone(1);
    return true;
  }
  if (renameError != std::errc::cross_device_link) {
    ec = renameError;
    return false;
  }
  if (!CopyHostTree(item.from, item.to, progress, ec)) return false;
  if (!SameTreeSize(item.from, item.to, ec)) {
    std::error_code ignored;  // the source stays; the copy that differs from it goes
    RemoveHostTree(item.to, ignored);
    return false;
  }
  return RemoveHostTree(item.from, ec);
}

}  // namespace

bool CopyHostTree(const std::string& from, const std::string& to, Progress& progress,
                  std::error_code& ec) {
  const std::optional<struct stat> source = LinkStatus(from, ec);
  if (!source) return false;
  if (!S_ISDIR(source->st_mode) && !S_ISREG(source->st_mode) && !S_ISLNK(source->st_mode)) {
    ec = std::make_error_code(std::errc::operation_not_supported);
    return false;
  }
  return CopyItem(from, to, progress, ec);
}

}  // namespace posix

bool TransferItem(std::string_view from, std::string_view to, TransferMode mode, Progress& progress,
                  std::error_code& ec) {
  ec.clear();
  const std::optional<posix::Endpoints> item = posix::CheckEndpoints(from, to, mode, ec);
  if (!item) return false;
  if (progress.Yield()) return posix::Canceled(ec);
  if (mode == TransferMode::kMove) return posix::MoveHostItem(*item, progress, ec);
  return posix::CopyHostTree(item->from, item->to, progress, ec);
}

}  // namespace kavo::platform
