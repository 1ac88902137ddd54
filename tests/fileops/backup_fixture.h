// A watched-file world for backup tests: the program folder in a temp home, the watched files
// on drive D: (a temp folder), the user's settings set, and file times set by hand so that no
// test waits for a clock.
#pragma once

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/backup_files.h"
#include "fileops/backup_list.h"
#include "platform/platform_env.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo::fileops::testing_backup {

namespace fs = std::filesystem;

// A fixed start so that the times are far from "now" and from each other's rounding.
constexpr time_t kStart = 1700000000;

inline platform::FileTime At(time_t seconds) {
  return std::chrono::system_clock::from_time_t(kStart + seconds);
}

class BackupFixture : public testing::Test {
 protected:
  BackupFixture() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") { tzset(); }
  ~BackupFixture() override {
    tz_.Restore();
    tzset();
  }

  fs::path Host(const std::string& relative) const { return fs::path(drive_.Path()) / relative; }
  fs::path HomeHost(const std::string& relative) const {
    return fs::path(home_.HostPath()) / relative;
  }

  // Writes D:\<name> with `bytes`, last modified `seconds` after kStart.
  void Save(const std::string& name, const std::string& bytes, time_t seconds) const {
    testing_support::WriteFile(Host(name), bytes);
    testing_support::SetFileTime(Host(name), kStart + seconds);
  }

  // Puts D:\<name> ("\"-separated) on the list with a settings text.
  BackupEntry Watch(const std::string& name, const std::string& settings,
                    const std::string& category = {}) {
    BackupEntry entry{"D:\\" + name, category, *ParseBackupSettings(settings)};
    EXPECT_TRUE(StoreBackupEntry(store_, entry));
    return entry;
  }

  // The contents of versions 01, 02, ... as far as they go without a gap.
  std::vector<std::string> Versions(const BackupEntry& entry) const {
    std::vector<std::string> contents;
    const std::string folder = BackupFolderOf(entry);
    for (int n = 1;; ++n) {
      std::error_code ec;
      std::string bytes =
          platform::ReadWholeFile(VersionPath(folder, n, BackupFileName(entry.path)), ec);
      if (ec) return contents;
      contents.push_back(std::move(bytes));
    }
  }

  platform::testing_env::ScopedEnv tz_;  // date-times in records and rows read in UTC
  platform::testing_env::TempFolder drive_;
  platform::testing_env::ScopedDrives drives_;
  testing_support::TempHome home_;
  testing_support::ScriptedPrompter prompter_;
  EzIO store_{prompter_, "tester"};
};

}  // namespace kavo::fileops::testing_backup
