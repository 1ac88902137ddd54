/*
 * Fixture file helpers: whole files written and read in binary mode, and a fixed access and
 * modification time stamped on one path or on a whole tree.
 */
#include "support/tree_files.h"

#include <utime.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace kavo::testing_support {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetFileTime(const fs::path& path, time_t time) {
  const utimbuf times{time, time};
  utime(path.c_str(), &times);
}

void SetTreeTime(const fs::path& root, time_t time) {
  std::vector<fs::path> paths;
  // Paths are collected first; the recursive iterator yields each folder before its contents, so
  // walking the list backwards stamps the contents before their folder.
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
  paths.push_back(root);
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) SetFileTime(*it, time);
}

}  // namespace kavo::testing_support
