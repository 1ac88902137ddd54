// The applications of the freedesktop desktop entries and mime associations.
#include "platform/desktop_apps.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

namespace kavo::platform {

namespace {

namespace fs = std::filesystem;

// A set value counts only when it starts with '/'; unset, empty or relative values give the
// fallback, so XDG_DATA_HOME unset with HOME=/h yields /h/.local/share.
std::string EnvFolder(const char* name, const std::string& fallback) {
  const char* value = getenv(name);
  // The base directory rules ignore a relative value.
  if (value != nullptr && value[0] == '/') return value;
  return fallback;
}

std::string HomeFolder() {
  const char* home = getenv("HOME");
  // An unset HOME gives "", so the fallbacks built on it become root-based paths such as
  // "/.local/share".
  return home != nullptr ? home : "";
}

std::vector<std::string> EnvFolders(const char* name, const std::string& fallback) {
  const char* value = getenv(name);
  // Only an unset or empty variable falls back to the default list; a set value whose entries are
  // all relative yields no folders at all.
  const std::string list = value != nullptr && value[0] != '\0' ? value : fallback;
  std::vector<std::string> folders;
  std::stringstream stream(list);
  std::string folder;
  // Entries keep their order, and empty or relative ones are dropped: "/a::b:/c" gives /a and /c.
  while (std::getline(stream, folder, ':')) {
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
  }
  return folders;
}

// The user's data folder comes first, then each system data folder; this order decides which
// folder wins a desktop file id in AddFolder.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders{EnvFolder("XDG_DATA_HOME", HomeFolder() + "/.local/share") +
                                   "/applications"};
  for (const std::string& data : EnvFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    folders.push_back(data + "/applications");
  }
  return folders;
}

// Desktop names of XDG_CURRENT_DESKTOP, lower case, for "<desktop>-mimeapps.list".
std::vector<std::string> DesktopNames() {
  std::vector<std::string> names;
  const char* value = getenv("XDG_CURRENT_DESKTOP");
  std::stringstream stream(value != nullptr ? value : "");
  std::string name;
  // Empty pieces from "::" or a trailing ':' are skipped; "GNOME:Unity" gives gnome and unity.
  while (std::getline(stream, name, ':')) {
    if (name.empty()) continue;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    names.push_back(name);
  }
  return names;
}

// The mimeapps.list files, the one that wins first.
std::vector<std::string> MimeAppsFiles() {
  // Order is config home, then config dirs, then the application folders; within one folder the
  // desktop-specific files precede plain mimeapps.list, e.g. desktop KDE gives kde-mimeapps.list
  // before mimeapps.list. Files that don't exist are skipped later by ReadText.
  std::vector<std::string> folders{EnvFolder("XDG_CONFIG_HOME", HomeFolder() + "/.config")};
  for (const std::string& config : EnvFolders("XDG_CONFIG_DIRS", "/etc/xdg")) {
    folders.push_back(config);
  }
  for (const std::string& apps : ApplicationFolders()) folders.push_back(apps);
  const std::vector<std::string> desktops = DesktopNames();
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    for (const std::string& desktop : desktops) {
      files.push_back(folder + "/" + desktop + "-mimeapps.list");
    }
    files.push_back(folder + "/mimeapps.list");
  }
  return files;
}

// nullopt only when the file cannot be opened; the whole file is read as bytes.
std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every desktop file id once, from the folder that wins it; a Hidden or NoDisplay entry (or
// one that is no application) hides the same id in the folders after it.
struct Installed {
  std::vector<std::string> order;  // ids as found: folder by folder, sorted within one
  // A nullopt value marks an id that was found but gives no application; it still claims the id
  // against later folders.
  std::map<std::string, std::optional<DesktopApp>> byId;
};

void AddFolder(const fs::path& folder, Installed& installed) {
  std::error_code ec;
  std::vector<std::pair<std::string, fs::path>> found;
  // An error, including a missing folder, ends the walk quietly and keeps what was found so far.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".desktop") continue;
    // The id is the path below the folder with '/' turned into '-': kde/foo.desktop becomes
    // kde-foo.desktop.
    std::string id = it->path().lexically_relative(folder).generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    found.emplace_back(std::move(id), it->path());
  }
  // Sorting by id fixes the order within a folder; ids already present from an earlier folder are
  // then skipped, so the first folder wins.
  std::sort(found.begin(), found.end());
  for (const auto& [id, path] : found) {
    if (installed.byId.contains(id)) continue;
    const std::optional<std::string> text = ReadText(path);
    // A file that cannot be read still claims its id, with no application.
    installed.byId[id] = text ? ParseDesktopEntry(*text, id) : std::nullopt;
    installed.order.push_back(id);
  }
}

Installed ReadInstalled() {
  Installed installed;
  for (const std::string& folder : ApplicationFolders()) AddFolder(folder, installed);
  return installed;
}

// One mimeapps.list: group -> mime type -> desktop ids.
using MimeApps = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

MimeApps ParseMimeApps(const std::string& text) {
  MimeApps groups;
  std::string group;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // Strips a trailing CR so CRLF files parse like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    // The group name keeps its brackets, matching the k*Group constants; lines before any group go
    // under the empty name.
    if (line.front() == '[') {
      group = line;
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // A key repeated within one group appends to the same list.
    std::vector<std::string>& ids = groups[group][line.substr(0, equals)];
    std::stringstream list(line.substr(equals + 1));
    std::string id;
    // Empty items from ";;" or a trailing ';' are dropped.
    while (std::getline(list, id, ';')) {
      if (!id.empty()) ids.push_back(id);
    }
  }
  return groups;
}

// Null when either the group or the mime type is absent.
const std::vector<std::string>* IdsOf(const MimeApps& file, const std::string& group,
                                      const std::string& mime) {
  const auto g = file.find(group);
  if (g == file.end()) return nullptr;
  const auto m = g->second.find(mime);
  return m == g->second.end() ? nullptr : &m->second;
}

class Collector {
 public:
  explicit Collector(const Installed& installed) : installed_(installed) {}

  // Only installed applications not yet added get in, so each app appears once, in first-added
  // order; unknown, non-application and repeated ids return false.
  bool Add(const std::string& id) {
    const auto it = installed_.byId.find(id);
    if (it == installed_.byId.end() || !it->second || !seen_.insert(id).second) return false;
    apps_.push_back(*it->second);
    return true;
  }
  std::vector<DesktopApp> Take() { return std::move(apps_); }

 private:
  const Installed& installed_;
  std::set<std::string> seen_;
  std::vector<DesktopApp> apps_;
};

constexpr char kDefaultGroup[] = "[Default Applications]";
constexpr char kAddedGroup[] = "[Added Associations]";
constexpr char kRemovedGroup[] = "[Removed Associations]";

// At most one default is added: mime types are tried in order, each across the files in order, and
// the first listed id that Add accepts ends the search.
void AddDefault(const std::vector<MimeApps>& files, const std::vector<std::string>& mimeTypes,
                Collector& collector) {
  for (const std::string& mime : mimeTypes) {
    for (const MimeApps& file : files) {
      const std::vector<std::string>* ids = IdsOf(file, kDefaultGroup, mime);
      if (ids == nullptr) continue;
      for (const std::string& id : *ids) {
        if (collector.Add(id)) return;
      }
    }
  }
}

// A removal in one file holds for the files after it and for the entries' own MimeType lines.
void AddAssociated(const std::vector<MimeApps>& files, const Installed& installed,
                   const std::string& mime, Collector& collector) {
  std::set<std::string> removed;
  for (const MimeApps& file : files) {
    // A file's removals are read before its own additions, so an id both added and removed there
    // is dropped, as is one removed by any earlier file.
    if (const std::vector<std::string>* ids = IdsOf(file, kRemovedGroup, mime)) {
      removed.insert(ids->begin(), ids->end());
    }
    if (const std::vector<std::string>* ids = IdsOf(file, kAddedGroup, mime)) {
      for (const std::string& id : *ids) {
        if (!removed.contains(id)) collector.Add(id);
      }
    }
  }
  // After explicit associations come entries whose MimeType lists `mime`, in installed order,
  // unless removed.
  for (const std::string& id : installed.order) {
    const std::optional<DesktopApp>& app = installed.byId.at(id);
    if (!app || removed.contains(id)) continue;
    if (std::find(app->mimeTypes.begin(), app->mimeTypes.end(), mime) != app->mimeTypes.end()) {
      collector.Add(id);
    }
  }
}

}  // namespace

std::vector<DesktopApp> AppsForMimeTypes(const std::vector<std::string>& mimeTypes) {
  const Installed installed = ReadInstalled();
  std::vector<MimeApps> files;
  for (const std::string& path : MimeAppsFiles()) {
    if (const std::optional<std::string> text = ReadText(path)) {
      files.push_back(ParseMimeApps(*text));
    }
  }
  Collector collector(installed);
  // The default comes first, then each mime type's associations; repeats are dropped, so an app
  // matching several types keeps its first place.
  AddDefault(files, mimeTypes, collector);
  for (const std::string& mime : mimeTypes) AddAssociated(files, installed, mime, collector);
  return collector.Take();
}

bool LaunchDesktopApp(const DesktopApp& app, std::string_view logicalPath, std::error_code& ec) {
  ec.clear();
  // A path with no host form fails as no_such_file_or_directory before the command line is built.
  const std::optional<std::string> host = ToHostPath(logicalPath);
  if (!host) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  const std::vector<std::string> argv = ExpandExec(app.exec, *host, ec);
  // ExpandExec reports failure only through ec, so nothing is started on an error.
  if (ec) return false;
  return StartDetached(argv, ec);
}

}  // namespace kavo::platform
