// Folder lock: the folder is renamed with the lock suffix, so the shell shows it as a
// control panel junction and does not open it, and a password file inside it holds an
// Argon2id hash of the password. The menu commands LockFile and UnlockFile also take files,
// which they encrypt and decrypt. The object utility words "F>" and "F<" run LockFolder and
// UnlockFolder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fileops/file_crypt.h"
#include "platform/progress.h"
#include "storage/prompter.h"

namespace kavo::fileops {

// Inside the locked folder, with a blank before ".ini".
inline constexpr std::string_view kPasswordFileName = "Desktop .ini";

// Folders that are never locked: the places the program itself lists, and everything while
// My Computer is the browse mode. Drive roots are always refused.
struct LockRefusals {
  std::vector<std::string> places;  // logical paths, compared without regard to case
  bool myComputerMode = false;
};
// The desktop, documents, profile and temp folders and the program folder.
LockRefusals DefaultLockRefusals();

enum class LockResult { kDone, kRefused, kCancelled, kWrongPassword, kFailed };

// Asks the password (twice) and renames the folder with the lock suffix; attributes are kept.
// `lockedPath` receives the new path.
LockResult LockFolder(Prompter& prompter, std::string_view path, const LockRefusals& refusals,
                      std::string* lockedPath = nullptr);
// Asks the password, checks it, and renames the folder back; the password file goes.
LockResult UnlockFolder(Prompter& prompter, std::string_view path,
                        std::string* unlockedPath = nullptr);

// Writes the hash of `password` as the password file of `folder`.
bool WriteFolderPassword(std::string_view folder, std::string_view password, std::error_code& ec);
// Whether `password` opens `folder`. A missing password file stands for the empty password.
// A password file of the older form (the password reversed) is accepted and, when the
// password matches, rewritten as a hash.
bool CheckFolderPassword(std::string_view folder, std::string_view password);

// The menu commands: a folder is locked or unlocked (with a beep), a file encrypted or
// decrypted. True when done.
bool LockFile(Prompter& prompter, std::string_view path, std::string_view itemText,
              const LockRefusals& refusals, Progress& progress);
bool UnlockFile(Prompter& prompter, std::string_view path, const LegacyCryptKeys& keys,
                Progress& progress);

}  // namespace kavo::fileops
