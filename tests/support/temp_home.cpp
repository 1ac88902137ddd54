/*
 * Makes a unique temp folder, points KAVO_HOME at it for the object's lifetime and restores the
 * previous value afterwards; the file helpers work relative to that folder.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace kavo::testing_support {

namespace fs = std::filesystem;

TempHome::TempHome() {
  std::string pattern = (fs::temp_directory_path() / "kavo-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; if it fails, host_ is empty and KAVO_HOME is still set,
  // to that empty string.
  host_ = mkdtemp(pattern.data()) ? pattern : std::string();
  // Remembering whether the variable existed at all lets the destructor tell unset apart from
  // empty.
  if (const char* home = std::getenv("KAVO_HOME")) {
    hadPreviousHome_ = true;
    previousHome_ = home;
  }
  setenv("KAVO_HOME", host_.c_str(), 1);
}

TempHome::~TempHome() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  fs::remove_all(host_, ec);
  if (hadPreviousHome_) {
    setenv("KAVO_HOME", previousHome_.c_str(), 1);
  } else {
    unsetenv("KAVO_HOME");
  }
}

std::string TempHome::Logical() const { return platform::ToLogicalPath(host_); }

void TempHome::WriteHostFile(const std::string& relative, const std::string& bytes) const {
  const fs::path path = fs::path(host_) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string TempHome::ReadHostFile(const std::string& relative) const {
  std::ifstream in(fs::path(host_) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kavo::testing_support
