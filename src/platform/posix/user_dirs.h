// The XDG user dirs file (user-dirs.dirs): shell-style lines such as
//   XDG_DESKTOP_DIR="$HOME/Desktop"
// naming the user's desktop, documents and other folders.
#pragma once

#include <pwd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::platform::posix {

// The host path `key` is set to in `text`, with a leading $HOME replaced by `home`; nothing
// when no line sets it to an absolute path. As when the shell reads the file, the last
// assignment counts; values may be double-quoted, with "\" escaping the next character.
std::optional<std::string> FindUserDir(std::string_view text, std::string_view key,
                                       std::string_view home);

// A value as the file or the environment holds it (unquoted): $HOME replaced by `home`;
// nothing unless the result is absolute.
std::optional<std::string> ExpandUserDir(std::string_view value, std::string_view home);

// The passwd entry of the user running the program; its texts point into `buffer`.
std::optional<passwd> PasswdEntry(std::vector<char>& buffer);

// $HOME when absolute, else the home folder of the passwd entry, else "/".
std::string HomeFolder();

}  // namespace kavo::platform::posix
