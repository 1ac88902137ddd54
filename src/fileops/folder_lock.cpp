/*
 * Locks a folder by renaming it with the lock suffix and keeping an Argon2id hash of its password,
 * made with libsodium, in a password file inside it; unlocking checks the password and renames it
 * back. LockFolder deletes any old password file, asks for the new password twice, renames and
 * only then writes the hash into the renamed folder; if that write fails the rename is undone.
 * CheckFolderPassword also accepts the older stored form and converts it to a hash on the first
 * match. The menu commands send files to encryption and folders to locking, and the "F>" and "F<"
 * words are registered when the program starts.
 */
#include "fileops/folder_lock.h"

#include <sodium.h>

#include <algorithm>
#include <optional>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "platform/special_folders.h"
#include "platform/utf8.h"
#include "storage/gen_run.h"
#include "storage/text.h"

namespace kavo::fileops {

namespace {

// Only a stored text starting with this prefix is checked as a hash; anything else is read as the
// older form.
constexpr std::string_view kHashPrefix = "$argon2id$";
constexpr std::string_view kLineEnd = "\r\n";

// The folder path is used as given, with one backslash added, and it may already carry the lock
// suffix.
std::string PasswordFile(std::string_view folder) {
  return std::string(folder) + "\\" + std::string(kPasswordFileName);
}

std::string LastName(std::string_view path) {
  return std::string(path.substr(path.rfind('\\') + 1));  // npos + 1 == 0: the whole text
}

void Tell(Prompter& prompter, std::string text, MsgIcon icon, std::string title = {}) {
  prompter.Show(Message{std::move(text), std::move(title), icon, MsgButtons::kOk});
}

// The characters of `text` in reverse order (the older password files hold the password so).
std::string ReverseCharacters(std::string_view text) {
  // Decoding into code points first keeps each multibyte character whole: "día" reverses to "aíd",
  // not into broken bytes.
  std::vector<char32_t> codePoints;
  for (std::size_t pos = 0; pos < text.size();) codePoints.push_back(utf8::DecodeNext(text, pos));
  std::string out;
  for (auto it = codePoints.rbegin(); it != codePoints.rend(); ++it) utf8::Append(out, *it);
  return out;
}

bool IsRefused(std::string_view target, const LockRefusals& refusals) {
  // A listed place refuses only that exact folder, after FixPath and ignoring case; folders inside
  // it are not matched.
  if (refusals.myComputerMode || target.size() <= 2) return true;  // "C:" and the like
  return std::any_of(refusals.places.begin(), refusals.places.end(), [&](const std::string& place) {
    return text::EqualsIgnoreCase(FixPath(place), target);
  });
}

// The in-use text is also shown when a path's attributes cannot be read at all.
void ShowCannotLock(Prompter& prompter, std::string_view path, bool inUse) {
  if (inUse) {
    Tell(prompter,
         std::string(path) +
             " is being used by another program or person. Close the program using it and try "
             "again.",
         MsgIcon::kCritical);
  } else {
    Tell(prompter,
         std::string(path) +
             " is a Windows system folder and/or is required for Windows to run "
             "properly.",
         MsgIcon::kInformation, "This folder cannot be locked");
  }
}

std::optional<std::string> AskSecret(Prompter& prompter, std::string prompt, std::string title) {
  return prompter.Input(InputRequest{std::move(prompt), std::move(title), {}, true});
}

// The new password typed twice, "" for none, or nothing when the person cancelled.
std::optional<std::string> AskLockPassword(Prompter& prompter, std::string_view folderName) {
  const std::string title = "Lock '" + std::string(folderName) + "'";
  // Loops until two equal passwords, an agreed empty one, or a cancel; No to locking without a
  // password asks again from the start.
  while (true) {
    std::optional<std::string> password =
        AskSecret(prompter, "Please type in the password required to lock the folder.", title);
    if (!password) return std::nullopt;
    if (password->empty()) {
      const MsgAnswer answer =
          prompter.Show(Message{"Do you want to lock this folder without a password?",
                                {},
                                MsgIcon::kQuestion,
                                MsgButtons::kYesNoCancel});
      if (answer == MsgAnswer::kYes) return std::string();
      if (answer == MsgAnswer::kNo) continue;
      return std::nullopt;
    }
    const std::optional<std::string> again =
        AskSecret(prompter, "Please type the password again.", title);
    if (!again) return std::nullopt;
    // A cancel of the second entry ends the whole lock; a mismatch warns and restarts with the
    // first entry.
    if (*again == *password) return password;
    Tell(prompter, "The two passwords are not the same. Please type them again.",
         MsgIcon::kWarning);
  }
}

// Renames and checks that the attributes came along (a rename keeps them on every host we
// run on; a change means the folder is not what we think it is).
bool RenameKeepingAttributes(std::string_view from, std::string_view to, std::error_code& ec) {
  const std::optional<std::uint32_t> before = platform::Attributes(from);
  if (!platform::RenameFile(from, to, ec)) return false;
  const std::optional<std::uint32_t> after = platform::Attributes(to);
  // Unreadable attributes on both sides compare equal, so only an actual change counts as a
  // failure.
  if (before != after) ec = std::make_error_code(std::errc::operation_not_permitted);
  return before == after;
}

}  // namespace

LockRefusals DefaultLockRefusals() {
  using platform::SpecialFolder;
  LockRefusals refusals;
  for (SpecialFolder folder : {SpecialFolder::kDesktop, SpecialFolder::kDocuments,
                               SpecialFolder::kProfile, SpecialFolder::kTemp}) {
    // Each special folder path is added as returned; IsRefused runs FixPath on it when comparing.
    refusals.places.push_back(platform::SpecialFolderPath(folder));
  }
  refusals.places.push_back(platform::ProgramFolder());
  return refusals;
}

bool WriteFolderPassword(std::string_view folder, std::string_view password, std::error_code& ec) {
  if (!SodiumReady()) {
    ec = std::make_error_code(std::errc::operation_not_supported);
    return false;
  }
  // crypto_pwhash_str writes a NUL-terminated string that fits this buffer, which includes the
  // salt and the limits.
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    // A nonzero return from crypto_pwhash_str is reported as out of memory.
    ec = std::make_error_code(std::errc::not_enough_memory);
    return false;
  }
  // The file holds the hash text and a CRLF; CheckFolderPassword removes that ending before
  // checking.
  return platform::ReplaceFile(PasswordFile(folder), std::string(hash) + std::string(kLineEnd), ec);
}

bool CheckFolderPassword(std::string_view folder, std::string_view password) {
  std::error_code ec;
  std::string stored = platform::ReadWholeFile(PasswordFile(folder), ec);
  // An unreadable or missing password file opens only with the empty password.
  if (ec) return password.empty();
  // At most one "\n" and then one "\r" are removed, so a CRLF or a lone LF both come off.
  if (stored.ends_with('\n')) stored.pop_back();
  if (stored.ends_with('\r')) stored.pop_back();
  if (stored.starts_with(kHashPrefix)) {
    return SodiumReady() &&
           crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
  }
  // The older file is turned into UTF-8 and reversed: a stored "terces" matches the password
  // "secret".
  if (ReverseCharacters(text::TextToUtf8(stored)) != password) return false;
  // The rewrite's result is not checked; the match alone decides the answer.
  WriteFolderPassword(folder, password, ec);  // the older form goes once the password is known
  return true;
}

LockResult LockFolder(Prompter& prompter, std::string_view path, const LockRefusals& refusals,
                      std::string* lockedPath) {
  const std::string target = FixPath(path);
  const std::optional<std::uint32_t> attributes = platform::Attributes(target);
  // A path that still changes when the suffix is removed is already locked and is refused with the
  // others.
  if (!attributes || IsRefused(target, refusals) || RemoveLockSuffix(target) != target) {
    ShowCannotLock(prompter, target, !attributes);
    return LockResult::kRefused;
  }
  std::error_code ec;
  // This deletion happens before the question, so it stands even if the person then cancels.
  platform::RemoveFile(PasswordFile(target), ec);  // a stale one would hold a wrong password
  const std::optional<std::string> password = AskLockPassword(prompter, LastName(target));
  if (!password) return LockResult::kCancelled;
  const std::string locked = target + std::string(kLockSuffix);
  if (!RenameKeepingAttributes(target, locked, ec)) {
    ShowCannotLock(prompter, target, true);
    return LockResult::kFailed;
  }
  // The hash goes into the renamed folder, so it is found at the same path that UnlockFolder will
  // check.
  if (!WriteFolderPassword(locked, *password, ec)) {
    // A locked folder without its password file would open with an empty password.
    std::error_code ignored;
    platform::RenameFile(locked, target, ignored);
    Tell(prompter, ec.message(), MsgIcon::kCritical);
    return LockResult::kFailed;
  }
  // The reminder is shown only when a password was set.
  if (!password->empty()) {
    Tell(prompter,
         "Remember the password you typed: you will need it next time you try to open this "
         "folder.",
         MsgIcon::kInformation);
  }
  // lockedPath is written only on success and may be null.
  if (lockedPath) *lockedPath = locked;
  return LockResult::kDone;
}

LockResult UnlockFolder(Prompter& prompter, std::string_view path, std::string* unlockedPath) {
  const std::string target = FixPath(path);
  const std::string unlocked = RemoveLockSuffix(target);
  // A path without the suffix, or whose attributes cannot be read, is reported as not locked,
  // before any password is asked.
  if (unlocked == target || !platform::Attributes(target)) {
    Tell(prompter, target + " is not a locked folder.", MsgIcon::kWarning);
    return LockResult::kRefused;
  }
  const std::optional<std::string> answer =
      AskSecret(prompter, "Please enter the password to unlock this folder", "Unlock");
  if (!answer) return LockResult::kCancelled;
  // The check reads the password file at the locked path, before the rename moves it.
  if (!CheckFolderPassword(target, *answer)) {
    Tell(prompter, "Wrong Password", MsgIcon::kWarning);
    return LockResult::kWrongPassword;
  }
  std::error_code ec;
  if (!RenameKeepingAttributes(target, unlocked, ec)) {
    Tell(prompter, ec.message(), MsgIcon::kCritical);
    return LockResult::kFailed;
  }
  // The password file is removed from the new path; a failure here is ignored and still returns
  // kDone.
  platform::RemoveFile(PasswordFile(unlocked), ec);
  if (unlockedPath) *unlockedPath = unlocked;
  return LockResult::kDone;
}

bool LockFile(Prompter& prompter, std::string_view path, std::string_view itemText,
              const LockRefusals& refusals, Progress& progress) {
  const std::optional<std::uint32_t> attributes = platform::Attributes(FixPath(path));
  // A path whose attributes cannot be read goes the file way too, so EncryptFile reports on it.
  if (!attributes || (*attributes & platform::kAttrDirectory) == 0) {
    return EncryptFile(prompter, path, itemText, progress) == CryptResult::kDone;
  }
  // Only a successful lock beeps; the folder outcome is reduced to true or false.
  const bool done = LockFolder(prompter, path, refusals) == LockResult::kDone;
  if (done) prompter.Beep();
  return done;
}

bool UnlockFile(Prompter& prompter, std::string_view path, const LegacyCryptKeys& keys,
                Progress& progress) {
  const std::optional<std::uint32_t> attributes = platform::Attributes(FixPath(path));
  if (!attributes || (*attributes & platform::kAttrDirectory) == 0) {
    return DecryptFile(prompter, path, keys, progress) == CryptResult::kDone;
  }
  const bool done = UnlockFolder(prompter, path) == LockResult::kDone;
  if (done) prompter.Beep();
  return done;
}

namespace {

// "F>" and "F<" take the path in their first argument and answer "".
LockRefusals RefusalsFor(const UtilityContext& context) {
  LockRefusals refusals = DefaultLockRefusals();
  // The context's documents and desktop paths are added to the defaults only when they are set.
  for (const std::string* place : {&context.paths.documents, &context.paths.desktop}) {
    if (!place->empty()) refusals.places.push_back(*place);
  }
  return refusals;
}

// Runs during static initialisation, so both words exist before any script can call them; the flag
// itself is never read.
const bool kWordsRegistered = [] {
  GenRunCommands().Register(
      "F>", [](UtilityContext& context, std::string&, std::string& a1, const std::string&) {
        // The lock outcome is dropped: the word always answers an empty string, whether the lock
        // was done, refused or cancelled.
        LockFolder(context.prompter, a1, RefusalsFor(context));
        return std::string();
      });
  GenRunCommands().Register(
      "F<", [](UtilityContext& context, std::string&, std::string& a1, const std::string&) {
        UnlockFolder(context.prompter, a1);
        return std::string();
      });
  return true;
}();

}  // namespace

}  // namespace kavo::fileops
