#include "platform/folder_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "platform/paths.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/folder_read.h"
#include "platform/posix/host_io.h"

namespace kavo::platform {

namespace posix {

namespace {

std::atomic<bool> entryKindsIgnored{false};

}  // namespace

bool SetEntryKindsIgnoredForTesting(bool ignored) { return entryKindsIgnored.exchange(ignored); }

}  // namespace posix

namespace {

// The kinds whose bits the name alone does not settle: what a link points at needs its
// target's status, and some file systems record no kind at all.
bool NeedsStatus(unsigned char kind) { return kind == DT_LNK || kind == DT_UNKNOWN; }

std::uint32_t KindAttributes(unsigned char kind, std::string_view hostName) {
  std::uint32_t attributes = 0;
  if (hostName.starts_with('.')) attributes |= kAttrHidden;
  if (kind == DT_DIR) attributes |= kAttrDirectory;
  if (kind == DT_REG) attributes |= kAttrArchive;
  return attributes;
}

constexpr std::uint32_t kKindBits = kAttrDirectory | kAttrArchive | kAttrReparsePoint | kAttrHidden;

}  // namespace

// The folder stays open between the two steps: its entries are looked up by descriptor, so a
// rename of the folder meanwhile cannot send the second step elsewhere.
struct FolderNames::Open {
  DIR* stream = nullptr;
  int fd = -1;
  dev_t device = 0;
  posix::WriteAccess access;
  bool kindsIgnored = false;

  explicit Open(DIR* opened) : stream(opened), fd(dirfd(opened)) {
    struct stat folder {};
    device = fstat(fd, &folder) == 0 ? folder.st_dev : 0;
    access = posix::WriteAccess::ForFolder(fd, device);
    kindsIgnored = posix::entryKindsIgnored.load();
  }
  ~Open() { closedir(stream); }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;

  // The entry `d` as the first step reports it; false when it has gone already.
  bool Name(const dirent& d, FolderName& name) const {
    name.hostKind = kindsIgnored ? static_cast<unsigned char>(DT_UNKNOWN) : d.d_type;
    if (NeedsStatus(name.hostKind)) {
      FolderEntry looked;
      if (!posix::FillEntry(fd, device, access, d.d_name, name.hostKind, looked)) return false;
      name.kindAttributes = looked.attributes & kKindBits;
    } else {
      name.kindAttributes = KindAttributes(name.hostKind, d.d_name);
    }
    name.name = HostNameToLogical(d.d_name);
    if (name.name != d.d_name) name.hostName = d.d_name;
    return true;
  }
};

FolderNames::FolderNames() = default;
FolderNames::~FolderNames() = default;

ListResult FolderNames::Read(std::string_view logicalPath,
                             const std::function<bool(FolderName&& name)>& onName,
                             std::chrono::milliseconds deadline, std::error_code& ec) {
  ec.clear();
  open_.reset();
  DIR* stream = posix::OpenFolderStream(logicalPath, deadline, ec);
  if (stream == nullptr) return posix::ResultOf(ec);
  open_ = std::make_unique<Open>(stream);
  for (;;) {
    errno = 0;
    const dirent* d = readdir(stream);
    if (d == nullptr) {
      if (errno == 0) return ListResult::kOk;
      ec = posix::LastError();
      return ListResult::kFailed;
    }
    FolderName name;
    if (posix::IsDotOrDotDot(d->d_name) || !open_->Name(*d, name)) continue;
    if (!onName(std::move(name))) return ListResult::kStopped;
  }
}

bool FolderNames::Details(const FolderName& name, FolderEntry& entry) const {
  if (!open_) return false;
  const std::string& hostName = name.hostName.empty() ? name.name : name.hostName;
  return posix::FillEntry(open_->fd, open_->device, open_->access, hostName.c_str(), name.hostKind,
                          entry);
}

}  // namespace kavo::platform
