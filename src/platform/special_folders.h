// The user's special folders and names, as logical paths.
#pragma once

#include <string>

namespace kavo::platform {

enum class SpecialFolder { kDesktop, kDocuments, kProfile, kTemp };

// Desktop and documents from the XDG user dirs (falling back to ~/Desktop, ~/Documents);
// the profile is $HOME; temp is $TMPDIR or /tmp. No trailing "\".
std::string SpecialFolderPath(SpecialFolder folder);

// The user name the program files its settings under: the login name, or "All_Users".
std::string User();

// The prefix of the program's temporary files: the temp folder + "\Q.".
std::string TmpPrefix();

}  // namespace kavo::platform
