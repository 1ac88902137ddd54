#include "platform/desktop_wallpaper.h"

#include <array>
#include <cstdlib>

#include "platform/file_manager.h"

namespace kavo::platform {

namespace {

// GNOME and Cinnamon store a file URI under picture-uri, while MATE stores a plain path under
// picture-filename, which is why SetWallpaperCommands wraps only the first two in FileUri.
constexpr std::string_view kGnomeSchema = "org.gnome.desktop.background";
constexpr std::string_view kCinnamonSchema = "org.cinnamon.desktop.background";
constexpr std::string_view kMateSchema = "org.mate.background";
// Its properties that end in kXfceImageSuffix are the image slots that XfceImageProperties picks
// out of the listing.
constexpr std::string_view kXfceChannel = "xfce4-desktop";
constexpr std::string_view kXfceImageSuffix = "/last-image";
// Used when the channel lists no picture yet (a desktop that never had one set).
constexpr std::string_view kXfceFirstMonitor = "/backdrop/screen0/monitor0/workspace0/last-image";
constexpr std::string_view kFileScheme = "file://";

// Maps one name as it appears in the environment to the desktop whose settings apply; the name
// must already be lower case, since Lookup lowers only the word it searches for.
struct DesktopName {
  std::string_view name;  // lower case
  Desktop desktop;
};

// Budgie, Unity and the GNOME variants keep GNOME's background keys.
constexpr std::array<DesktopName, 10> kDesktopNames = {{
    {"gnome", Desktop::kGnome},
    {"gnome-classic", Desktop::kGnome},
    {"gnome-flashback", Desktop::kGnome},
    {"unity", Desktop::kGnome},
    {"budgie", Desktop::kGnome},
    {"x-cinnamon", Desktop::kCinnamon},
    {"cinnamon", Desktop::kCinnamon},
    {"kde", Desktop::kPlasma},
    {"xfce", Desktop::kXfce},
    {"mate", Desktop::kMate},
}};

// Session names that differ from the desktop names above.
constexpr std::array<DesktopName, 4> kSessionNames = {{
    {"plasma", Desktop::kPlasma},
    {"plasmawayland", Desktop::kPlasma},
    {"xubuntu", Desktop::kXfce},
    {"ubuntu", Desktop::kGnome},
}};

// Lowers ASCII only; bytes outside A to Z, UTF-8 included, pass through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A linear search for an exact match on the lowered word, so "GNOME" matches "gnome" but "gnome "
// with a trailing blank does not.
template <std::size_t N>
std::optional<Desktop> Lookup(const std::array<DesktopName, N>& names, std::string_view word) {
  const std::string lower = Lower(word);
  for (const DesktopName& entry : names) {
    if (entry.name == lower) return entry.desktop;
  }
  return std::nullopt;
}

// The variable is a colon-separated list, e.g. "ubuntu:GNOME": "ubuntu" is not in kDesktopNames,
// so the loop drops it and returns kGnome for "GNOME". The first known entry wins, and an empty
// segment from "::" just fails its lookup.
std::optional<Desktop> FromList(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (auto found = Lookup(kDesktopNames, list.substr(0, colon))) return found;
    // With no colon left, colon is npos, so the whole rest is dropped and the loop ends.
    list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
  }
  return std::nullopt;
}

// An unset variable and an empty one both give an empty view, which matches no table entry.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  // Example: "  x\n" gives first 2 and last 2, so a length of 1 and the view "x".
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Keeps, in listed order, each line of xfconf-query -l output that ends in /last-image; an empty
// listing gives an empty list, which callers treat as no image property known.
std::vector<std::string> XfceImageProperties(std::string_view listing) {
  std::vector<std::string> found;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    const std::string_view line = Trim(listing.substr(0, end));
    if (line.ends_with(kXfceImageSuffix)) found.emplace_back(line);
    listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
  }
  return found;
}

// A GVariant string as gsettings prints it: '...' with \' and \\ escaped.
std::string UnquoteVariant(std::string_view text) {
  text = Trim(text);
  // Text not wrapped in single quotes, such as a bare path, comes back trimmed but otherwise
  // unchanged.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return std::string(text);
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// -1 marks a character that is not a hex digit; callers check for it before using the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Argv Gsettings(std::string_view verb, std::string_view schema, std::string_view key) {
  return {"gsettings", std::string(verb), std::string(schema), std::string(key)};
}

Argv GsettingsSet(std::string_view schema, std::string_view key, std::string_view value) {
  Argv argv = Gsettings("set", schema, key);
  argv.emplace_back(value);
  return argv;
}

// The picture goes to every desktop (one per screen) as a percent-encoded URI, so that no
// character of the path can end the script's string literal.
std::string PlasmaScript(std::string_view hostPath) {
  return "var all = desktops();"
         "for (var i = 0; i < all.length; i++) {"
         "  var d = all[i];"
         "  d.wallpaperPlugin = 'org.kde.image';"
         "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
         "  d.writeConfig('Image', '" +
         FileUri(hostPath) + "');}";
}

// One command per image property found, so every listed monitor and workspace gets the picture.
// With none listed, a single command creates the first monitor's property instead: -n asks
// xfconf-query to create it, and -t string gives the type a new property needs.
std::vector<Argv> XfceSetCommands(std::string_view hostPath, std::string_view properties) {
  std::vector<Argv> commands;
  for (const std::string& property : XfceImageProperties(properties)) {
    commands.push_back({"xfconf-query", "-c", std::string(kXfceChannel), "-p", property, "-s",
                        std::string(hostPath)});
  }
  if (commands.empty()) {
    commands.push_back({"xfconf-query", "-c", std::string(kXfceChannel), "-p",
                        std::string(kXfceFirstMonitor), "-n", "-t", "string", "-s",
                        std::string(hostPath)});
  }
  return commands;
}

// Names the program that the first set command runs, for error messages; kOther falls through to
// feh.
std::string DesktopLabel(Desktop desktop) {
  switch (desktop) {
    case Desktop::kGnome:
    case Desktop::kCinnamon:
    case Desktop::kMate:
      return "gsettings";
    case Desktop::kPlasma:
      return "dbus-send (Plasma)";
    case Desktop::kXfce:
      return "xfconf-query";
    case Desktop::kOther:
      break;
  }
  return "feh";
}

}  // namespace

// Order matters: the XDG list is tried first, then the session against desktop names, then against
// session-only names. Example: an empty current desktop and session "plasmawayland" miss the first
// two and get kPlasma from kSessionNames. Anything unmatched is kOther.
Desktop DetectDesktop(std::string_view currentDesktop, std::string_view session) {
  if (auto found = FromList(currentDesktop)) return *found;
  if (auto found = Lookup(kDesktopNames, session)) return *found;
  if (auto found = Lookup(kSessionNames, session)) return *found;
  return Desktop::kOther;
}

// Reads the environment on every call; nothing is cached.
Desktop CurrentDesktop() {
  return DetectDesktop(Env("XDG_CURRENT_DESKTOP"), Env("DESKTOP_SESSION"));
}

std::optional<std::string> HostPathFromUri(std::string_view uri) {
  if (!uri.starts_with(kFileScheme)) return std::nullopt;
  uri.remove_prefix(kFileScheme.size());
  if (!uri.starts_with('/')) return std::nullopt;  // file://host/... is not a local file
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // A '%' needs two more characters, so a trailing "%2" gives nothing rather than a partial
    // path.
    if (i + 2 >= uri.size()) return std::nullopt;
    const int high = HexValue(uri[i + 1]);
    const int low = HexValue(uri[i + 2]);
    // %00 is refused because a NUL byte would end the path early once it is passed on as a C
    // string.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

// Its output is the listing that XfceImageProperties filters; callers run it before building the
// Xfce set or get command.
Argv XfceListCommand() { return {"xfconf-query", "-c", std::string(kXfceChannel), "-l"}; }

// The first command is the one whose result SetDesktopWallpaper reports; the others are run
// without checking. GNOME gets both picture-uri and picture-uri-dark, so the picture shows in
// light and dark styles.
std::vector<Argv> SetWallpaperCommands(Desktop desktop, std::string_view hostPath,
                                       std::string_view xfceProperties) {
  switch (desktop) {
    case Desktop::kGnome:
      return {GsettingsSet(kGnomeSchema, "picture-uri", FileUri(hostPath)),
              GsettingsSet(kGnomeSchema, "picture-uri-dark", FileUri(hostPath))};
    case Desktop::kCinnamon:
      return {GsettingsSet(kCinnamonSchema, "picture-uri", FileUri(hostPath))};
    case Desktop::kMate:
      return {GsettingsSet(kMateSchema, "picture-filename", hostPath)};
    case Desktop::kPlasma:
      return {{"dbus-send", "--session", "--type=method_call", "--dest=org.kde.plasmashell",
               "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
               "string:" + PlasmaScript(hostPath)}};
    case Desktop::kXfce:
      return XfceSetCommands(hostPath, xfceProperties);
    case Desktop::kOther:
      break;
  }
  return {{"feh", "--bg-fill", std::string(hostPath)}};
}

// Plasma and unknown desktops give nothing. Xfce reads only the first listed image property, so
// with several monitors the answer is the first one's picture, and with an empty listing there is
// no command.
std::optional<Argv> GetWallpaperCommand(Desktop desktop, std::string_view xfceProperties) {
  switch (desktop) {
    case Desktop::kGnome:
      return Gsettings("get", kGnomeSchema, "picture-uri");
    case Desktop::kCinnamon:
      return Gsettings("get", kCinnamonSchema, "picture-uri");
    case Desktop::kMate:
      return Gsettings("get", kMateSchema, "picture-filename");
    case Desktop::kXfce: {
      const std::vector<std::string> properties = XfceImageProperties(xfceProperties);
      if (properties.empty()) return std::nullopt;
      return Argv{"xfconf-query", "-c", std::string(kXfceChannel), "-p", properties.front()};
    }
    case Desktop::kPlasma:
    case Desktop::kOther:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ParseWallpaperAnswer(Desktop desktop, std::string_view output) {
  std::string value;
  switch (desktop) {
    case Desktop::kGnome:
    case Desktop::kCinnamon:
    case Desktop::kMate:
      value = UnquoteVariant(output);
      break;
    case Desktop::kXfce:
      value = std::string(Trim(output));
      break;
    case Desktop::kPlasma:
    case Desktop::kOther:
      return std::nullopt;
  }
  if (value.starts_with(kFileScheme)) return HostPathFromUri(value);
  if (value.starts_with('/')) return value;
  return std::nullopt;  // empty, "none", or a form we do not know
}

WallpaperOutcome SetDesktopWallpaper(const ProgramRunner& run, Desktop desktop,
                                     std::string_view hostPath) {
  std::string properties;
  // An empty listing leads XfceSetCommands to create the first monitor's property instead.
  if (desktop == Desktop::kXfce) properties = run(XfceListCommand()).output;
  const std::vector<Argv> commands = SetWallpaperCommands(desktop, hostPath, properties);
  // Every case of SetWallpaperCommands returns at least one command (Xfce adds the create command
  // when none is listed), so front() always has an element.
  const ProgramRun first = run(commands.front());
  // Not started means the program could not be run at all; for kOther that program is feh, hence a
  // message that names feh.
  if (!first.started) {
    if (desktop == Desktop::kOther) {
      return {false,
              "This desktop is not supported: it has no wallpaper setting known to Kavolane, "
              "and feh is not installed."};
    }
    return {false, DesktopLabel(desktop) + " could not be started: " + first.ec.message()};
  }
  if (first.exitCode != 0) {
    return {false, DesktopLabel(desktop) + " could not set the wallpaper (exit code " +
                       std::to_string(first.exitCode) + ")."};
  }
  // The later commands cover keys older versions lack: their failure changes nothing seen.
  for (std::size_t i = 1; i < commands.size(); ++i) run(commands[i]);
  return {true, {}};
}

// Any failure along the way (no readable setting, a program not started, a nonzero exit or an
// answer not understood) gives nothing, with no error detail.
std::optional<std::string> ReadDesktopWallpaper(const ProgramRunner& run, Desktop desktop) {
  std::string properties;
  if (desktop == Desktop::kXfce) properties = run(XfceListCommand()).output;
  const std::optional<Argv> command = GetWallpaperCommand(desktop, properties);
  if (!command) return std::nullopt;
  const ProgramRun answer = run(*command);
  if (!answer.started || answer.exitCode != 0) return std::nullopt;
  return ParseWallpaperAnswer(desktop, answer.output);
}

}  // namespace kavo::platform
