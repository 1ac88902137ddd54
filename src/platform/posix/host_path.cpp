/*
 * Resolves host paths purely as text, apart from reading the current folder. NormaliseHostPath
 * makes a relative path absolute with the current folder, then passes it through SplitNormalised,
 * which drops empty names and "." and lets ".." remove the name before it; the surviving names are
 * joined back with "/". The remaining helpers take the last name, the parent or a root test from a
 * path already in that form.
 */
#include "platform/posix/host_path.h"

#include <unistd.h>

#include <cerrno>

namespace kavo::platform::posix {

namespace {

// getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 256 bytes
// until the whole path fits.
std::string CurrentFolder() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";  // the folder vanished: the root is the only safe base
    buffer.resize(buffer.size() * 2);
  }
  // The buffer is zero-filled, so the first NUL marks where getcwd's path ends.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace

std::vector<std::string_view> SplitNormalised(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t end = path.find_first_of(separators);
    const std::string_view name = path.substr(0, end);
    // At the last name, end is npos and the rest is consumed; otherwise the separator is skipped
    // too, so "a//b" yields "a", an empty name that is dropped, then "b".
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // A ".." with nothing before it is dropped, so "/../x" becomes "/x".
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  return names;
}

std::string NormaliseHostPath(std::string_view path) {
  std::string absolute;
  if (!path.starts_with('/')) absolute = CurrentFolder() + '/';
  absolute += path;
  std::string result;
  for (std::string_view name : SplitNormalised(absolute, "/")) {
    result += '/';
    result += name;
  }
  // A path with no names left, such as "" or "/..", becomes "/".
  return result.empty() ? "/" : result;
}

std::string JoinHostPath(std::string_view root, const std::vector<std::string>& names) {
  std::string result(root);
  for (const std::string& name : names) {
    if (!result.ends_with('/')) result += '/';
    result += name;
  }
  return result;
}

std::string_view LastName(std::string_view normalised) {
  const std::size_t slash = normalised.rfind('/');
  return slash == std::string_view::npos ? normalised : normalised.substr(slash + 1);
}

std::string_view ParentPath(std::string_view normalised) {
  const std::size_t slash = normalised.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? normalised.substr(0, 1) : normalised.substr(0, slash);
}

bool IsUnderRoot(std::string_view path, std::string_view root) {
  if (!path.starts_with(root)) return false;
  // With root "/a", "/ab" fails because the next character is 'b', while "/a/b" passes; a root
  // ending in "/" already ends at a boundary.
  if (path.size() == root.size() || root.ends_with('/')) return true;
  return path[root.size()] == '/';
}

}  // namespace kavo::platform::posix
