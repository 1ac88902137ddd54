#include "platform/special_folders.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/paths.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/user_dirs.h"
#include "platform/program_folder.h"

namespace kavo::platform {

namespace {

constexpr std::string_view kUserDirsFile = "user-dirs.dirs";
constexpr std::string_view kAllUsers = "All_Users";
constexpr std::string_view kTmpPrefixName = "Q.";
constexpr std::string_view kDefaultTemp = "/tmp";

struct UserDir {
  const char* key;            // in the user dirs file and the environment
  std::string_view fallback;  // under the home folder
};
constexpr UserDir kDesktopDir = {"XDG_DESKTOP_DIR", "Desktop"};
constexpr UserDir kDocumentsDir = {"XDG_DOCUMENTS_DIR", "Documents"};

std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// XDG base directories must be absolute; a relative value is to be ignored.
std::string ConfigHome(const std::string& home) {
  if (auto xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) return *xdg;
  return home + "/.config";
}

// The environment first (it was set for this process on purpose), then the user dirs file,
// then the folder of that name in the home folder.
std::string UserDirHostPath(const UserDir& dir) {
  const std::string home = posix::HomeFolder();
  if (auto value = NonEmptyEnv(dir.key)) {
    if (auto path = posix::ExpandUserDir(*value, home)) return *path;
  }
  std::error_code ec;
  const std::string text =
      posix::ReadHostFile(ConfigHome(home) + "/" + std::string(kUserDirsFile), ec);
  if (auto path = posix::FindUserDir(text, dir.key, home)) return *path;
  return home + "/" + std::string(dir.fallback);
}

std::string TempHostPath() {
  if (auto tmp = NonEmptyEnv("TMPDIR"); tmp && tmp->starts_with('/')) return *tmp;
  return std::string(kDefaultTemp);
}

std::string HostPathOf(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kDesktop:
      return UserDirHostPath(kDesktopDir);
    case SpecialFolder::kDocuments:
      return UserDirHostPath(kDocumentsDir);
    case SpecialFolder::kProfile:
      return posix::HomeFolder();
    case SpecialFolder::kTemp:
      return TempHostPath();
  }
  return TempHostPath();
}

}  // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
  std::string logical = ToLogicalPath(posix::NormaliseHostPath(HostPathOf(folder)));
  // A drive root keeps its "\" ("C:\"): "C:" alone would mean the drive's current folder.
  constexpr std::size_t kDriveRootChars = 3;
  if (logical.size() > kDriveRootChars && logical.ends_with('\\')) logical.pop_back();
  return logical;
}

std::string User() {
  std::string name = UserName();
  return name.empty() ? std::string(kAllUsers) : name;
}

std::string TmpPrefix() {
  std::string prefix = SpecialFolderPath(SpecialFolder::kTemp);
  if (!prefix.ends_with('\\')) prefix += '\\';
  return prefix.append(kTmpPrefixName);
}

}  // namespace kavo::platform
