// The applications the desktop registers for a type of file (freedesktop desktop entries and
// mime associations), and starting one of them with a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kavo::platform {

struct DesktopApp {
  std::string id;                      // desktop file id: "org.example.Viewer.desktop"
  std::string name;                    // Name=
  std::string exec;                    // Exec=, its string escapes already undone
  std::vector<std::string> mimeTypes;  // MimeType=
};

// The [Desktop Entry] group of one desktop file's text. Nothing for a file that is no
// application, or that is Hidden or NoDisplay, or has no Name or Exec.
std::optional<DesktopApp> ParseDesktopEntry(std::string_view text, std::string_view id);

// Splits an Exec value into arguments by the desktop entry quoting rules (double quotes;
// inside them a backslash escapes ", `, $ and \). Empty with invalid_argument for an
// unterminated quote or an empty command.
std::vector<std::string> SplitExec(std::string_view exec, std::error_code& ec);

// The argument vector that opens `hostFile` with `exec`: %f %F %u %U become the file as one
// argument (inside a longer argument, in its place), %% a "%", and the other field codes are
// dropped. A command without a file code gets the file as its last argument.
std::vector<std::string> ExpandExec(std::string_view exec, std::string_view hostFile,
                                    std::error_code& ec);

// The applications for a file whose MIME types are `mimeTypes` (its own type first, then the
// types it is a kind of), default first, then the added associations, then the applications
// whose entries name the type; removed associations are left out; each application once.
// Read from the XDG config and data folders as the environment names them now.
std::vector<DesktopApp> AppsForMimeTypes(const std::vector<std::string>& mimeTypes);

// Starts `app` with the file at `logicalPath`, directly (no shell), in a session of its own.
bool LaunchDesktopApp(const DesktopApp& app, std::string_view logicalPath, std::error_code& ec);

}  // namespace kavo::platform
