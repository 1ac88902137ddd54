// Fixtures shared by the platform tests: environment variables set for one test, a drive
// table made from KAVO_DRIVES, and a temp folder on the host.
#pragma once

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/drive_table.h"

namespace kavo::platform::testing_env {

// Sets (or, with nullopt, unsets) one variable; the old value comes back on Restore() or
// destruction.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = getenv(name_.c_str())) previous_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Restore(); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Restore() {
    if (restored_) return;
    Apply(previous_);
    restored_ = true;
  }

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> previous_;
  bool restored_ = false;
};

// The process drive table rebuilt with KAVO_DRIVES = `value`, and rebuilt as it was after.
class ScopedDrives {
 public:
  explicit ScopedDrives(const std::string& value) : env_("KAVO_DRIVES", value) { ReloadDrives(); }
  ~ScopedDrives() {
    env_.Restore();
    ReloadDrives();
  }
  ScopedDrives(const ScopedDrives&) = delete;
  ScopedDrives& operator=(const ScopedDrives&) = delete;

 private:
  ScopedEnv env_;
};

// A fresh host folder under the temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavo-platform-XXXXXX");
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A parameterised test's name made from a case's description ("lone FF" -> "lone_FF").
inline std::string CaseName(std::string description) {
  for (char& c : description) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return description;
}

}  // namespace kavo::platform::testing_env
