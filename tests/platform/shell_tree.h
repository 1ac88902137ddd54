// Test trees for the shell services: a folder filled from a list of relative paths, and a
// snapshot of everything a copy must carry (kind, bytes or link text, mode, times).
#pragma once

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kavo::platform::testing_tree {

struct TreeItem {
  std::string path;      // relative; a folder ends with "/"
  std::size_t size = 0;  // a file's length; its bytes come from its path
  std::string linkTo;    // not empty: a symbolic link with this text
  mode_t mode = 0;       // 0: 0644 for a file, 0755 for a folder
};

inline TreeItem FileItem(std::string path, std::size_t size, mode_t mode = 0) {
  return {std::move(path), size, {}, mode};
}
inline TreeItem FolderItem(const std::string& path, mode_t mode = 0) {
  return {path + "/", 0, {}, mode};
}
inline TreeItem LinkItem(std::string path, std::string target) {
  return {std::move(path), 0, std::move(target), 0};
}

// Bytes that differ per file and per offset, so that a block copied to the wrong place or
// a file swapped with another shows.
inline std::string PatternBytes(const std::string& seedText, std::size_t size) {
  const std::size_t seed = std::hash<std::string>{}(seedText);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each item gets its own time far in the past, so a copy that does not keep times shows.
// Folders get theirs last (their children's arrival changes them) and their mode too.
inline void MakeTree(const std::string& root, const std::vector<TreeItem>& items) {
  std::vector<std::pair<std::string, const TreeItem*>> folders;
  long second = 1000000000;  // 2001-09-09
  for (const TreeItem& item : items) {
    std::string path = root + "/" + item.path;
    const timespec times[2] = {{second, 250}, {second + 1, 500}};
    second += 100;
    if (item.path.ends_with('/')) {
      path.pop_back();
      std::filesystem::create_directories(path);
      folders.emplace_back(path, &item);
      continue;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!item.linkTo.empty()) {
      symlink(item.linkTo.c_str(), path.c_str());
      utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
      continue;
    }
    WriteFile(path, PatternBytes(item.path, item.size));
    chmod(path.c_str(), item.mode == 0 ? 0644 : item.mode);
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const timespec times[2] = {{second, 0}, {second + 7, 125}};
    second += 100;
    chmod(it->first.c_str(), it->second->mode == 0 ? 0755 : it->second->mode);
    utimensat(AT_FDCWD, it->first.c_str(), times, 0);
  }
}

struct Node {
  char kind = '?';      // f file, d folder, l link, s FIFO, socket or device
  std::string content;  // a file's bytes or a link's text
  mode_t mode = 0;      // permission bits (not for links)
  std::int64_t modifiedNs = 0;
  bool operator==(const Node&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Node& node) {
  return out << node.kind << " mode " << std::oct << node.mode << std::dec << " mtime "
             << node.modifiedNs << " " << node.content.size() << " bytes";
}

// Everything below `root` by relative path ("" for root itself), links not followed.
inline std::map<std::string, Node> Snapshot(const std::string& root) {
  std::map<std::string, Node> nodes;
  const auto add = [&](const std::string& path, const std::string& relative) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    Node node;
    node.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    if (S_ISLNK(st.st_mode)) {
      node.kind = 'l';
      node.content = std::filesystem::read_symlink(path).string();
    } else {
      node.kind = S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : 's';
      node.mode = st.st_mode & 07777;
      if (node.kind == 'f') node.content = ReadFile(path);  // never open a FIFO: it would wait
    }
    nodes[relative] = node;
  };
  add(root, "");
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(root))) return nodes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Lexical: fs::relative would resolve a link to the file it names.
    add(entry.path().string(), entry.path().lexically_relative(root).string());
  }
  return nodes;
}

// Names anywhere below `root` that contain `mark` (left-over temp files).
inline std::vector<std::string> NamesContaining(const std::string& root, const std::string& mark) {
  std::vector<std::string> found;
  if (!std::filesystem::exists(root)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().find(mark) != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// While it lives, this thread touches files as an ordinary user, so that permission bits
// count although the tests run as root: the file-system uid is per thread, and leaving 0
// drops root's override. When not root, the bits count already and nothing changes.
class ScopedOrdinaryUser {
 public:
  static constexpr uid_t kUser = 65534;  // nobody
  static constexpr gid_t kGroup = 65534;

  // `root` and everything below it handed to that user (and `root` opened for the way in).
  static void HandOver(const std::string& root) {
    if (geteuid() != 0) return;
    chmod(root.c_str(), 0755);
    lchown(root.c_str(), kUser, kGroup);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      lchown(entry.path().c_str(), kUser, kGroup);
    }
  }

  ScopedOrdinaryUser() : switched_(geteuid() == 0) {
    if (!switched_) return;
    setfsgid(kGroup);
    setfsuid(kUser);
  }
  ~ScopedOrdinaryUser() {
    if (!switched_) return;
    setfsuid(0);
    setfsgid(0);
  }
  ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
  ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

 private:
  bool switched_;
};

}  // namespace kavo::platform::testing_tree
