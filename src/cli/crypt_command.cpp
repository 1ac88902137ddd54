// `kavo encrypt|decrypt FILE` and `kavo lock|unlock FOLDER`: file encryption and the folder
// lock from the command line. Passwords are read from the terminal without echo, or as one
// line of standard input with --password-stdin; they are never printed.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "cli/stop_signal.h"
#include "fileops/file_crypt.h"
#include "fileops/folder_lock.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "storage/ezio.h"

namespace kavo::cli {

namespace {

// Every usage ends with this; string literals join, so each usage stays one constant.
#define KAVO_PASSWORD_HELP                                                                    \
  "\n"                                                                                        \
  "The password is asked on the terminal without echo (twice when a new one is set). With\n"  \
  "--password-stdin it is the first line of standard input instead. An empty password asks\n" \
  "whether to go on without one; without a terminal that takes --yes.\n"

constexpr std::string_view kEncryptUsage =
    "usage: kavo encrypt FILE [--password-stdin]\n"
    "\n"
    "Encrypts FILE in place with a key derived from the password (Argon2id) and\n"
    "XChaCha20-Poly1305; the password is not stored. Files shorter than 15 bytes and system\n"
    "files are refused.\n" KAVO_PASSWORD_HELP;
constexpr std::string_view kDecryptUsage =
    "usage: kavo decrypt FILE [--password-stdin]\n"
    "\n"
    "Decrypts FILE in place; files of the older layout are decrypted too. A wrong password\n"
    "changes nothing (exit status 1).\n" KAVO_PASSWORD_HELP;
constexpr std::string_view kLockUsage =
    "usage: kavo lock FOLDER [--password-stdin]\n"
    "\n"
    "Locks FOLDER: it is renamed with the lock suffix and keeps a hash of the password.\n"
    "Prints the new path.\n" KAVO_PASSWORD_HELP;
constexpr std::string_view kUnlockUsage =
    "usage: kavo unlock FOLDER [--password-stdin]\n"
    "\n"
    "Unlocks a locked FOLDER (its path with the lock suffix) and prints the path it has "
    "again.\n" KAVO_PASSWORD_HELP;
#undef KAVO_PASSWORD_HELP

// Selects which fileops call RunCrypt makes; each of the four Run* wrappers below fixes one value
// and passes its own spec, so the usage text shown on an error matches the verb.
enum class Verb { kEncrypt, kDecrypt, kLock, kUnlock };

// Gives the line read from standard input to the first password box and its confirmation;
// any further password box is cancelled, so that a refused password never loops.
class StdinPasswordPrompter final : public Prompter {
 public:
  // When --password-stdin was not given, `line` is nullopt, and every request then passes straight
  // to the wrapped prompter.
  StdinPasswordPrompter(Prompter& inner, std::optional<std::string> line)
      : inner_(inner), line_(std::move(line)) {}

  MsgAnswer Show(const Message& message) override { return inner_.Show(message); }
  std::optional<std::string> Input(const InputRequest& request) override {
    // Only secret requests take the stdin line, so any non-secret question or message still
    // reaches the terminal prompter unchanged.
    if (!request.secret || !line_) return inner_.Input(request);
    // Two uses cover a new password and its confirmation; from the third secret request on,
    // nullopt is returned as from a cancelled box, so a password that keeps being refused cannot
    // ask forever.
    if (uses_ >= 2) return std::nullopt;
    ++uses_;
    // Returns a copy and keeps `line_`, so the confirmation box gets the same text as the first
    // box.
    return line_;
  }
  void Beep() override { inner_.Beep(); }
  void Status(std::string_view text) override { inner_.Status(text); }

 private:
  // Held by reference: the wrapped prompter must outlive this object, which RunVerb keeps on its
  // stack around `context.prompter`.
  Prompter& inner_;
  std::optional<std::string> line_;
  int uses_ = 0;
};

// A logical path as given, or a host path mapped through the drive table.
std::string LogicalPath(const std::string& given) {
  // A second character ':' (as in "D:\music") or a leading "\\" counts as logical and is kept as
  // given; anything else, such as "/home/me/a.txt", goes through the drive table, and an empty
  // result means the host path lies on no drive (checked by RunVerb).
  const bool logical = (given.size() >= 2 && given[1] == ':') || given.starts_with("\\\\");
  return logical ? given : platform::ToLogicalPath(given);
}

// Keys for files of the older layout come from the user's settings store; only decrypt asks for
// them, so encrypt, lock and unlock never open the store.
fileops::LegacyCryptKeys LegacyKeys(Prompter& prompter) {
  EzIO settings(prompter, platform::UserName());
  if (settings.SetStreamAs("", 0)) return {};  // no settings saved yet: the defaults
  return fileops::ReadLegacyCryptKeys(settings);
}

int RunCrypt(Verb verb, CommandContext& context, Prompter& prompter, const std::string& path,
             Progress& progress) {
  std::string moved;
  bool done = false;
  switch (verb) {
    case Verb::kEncrypt:
      // The name passed is the text after the last backslash; with no backslash rfind gives npos,
      // and npos + 1 wraps to 0, so the whole path is used.
      done = fileops::EncryptFile(prompter, path, path.substr(path.rfind('\\') + 1), progress) ==
             fileops::CryptResult::kDone;
      break;
    case Verb::kDecrypt:
      done = fileops::DecryptFile(prompter, path, LegacyKeys(prompter), progress) ==
             fileops::CryptResult::kDone;
      break;
    case Verb::kLock:
      // Only lock and unlock fill `moved` with the folder's new path; for encrypt and decrypt it
      // stays empty, so a successful run prints nothing.
      done = fileops::LockFolder(prompter, path, fileops::DefaultLockRefusals(), &moved) ==
             fileops::LockResult::kDone;
      break;
    case Verb::kUnlock:
      done = fileops::UnlockFolder(prompter, path, &moved) == fileops::LockResult::kDone;
      break;
  }
  // Checked before `done`, so a run stopped by Ctrl-C returns kExitStopped even though its call
  // also reported no change.
  if (progress.Yield()) return kExitStopped;
  if (!done) return Fail(context, "nothing was changed");
  if (!moved.empty()) {
    // The new path is shown in the form the global options choose and escaped for its cell kind,
    // one line on standard output.
    context.out << EscapeCell(ShownPath(context.options, moved), ShownPathKind(context.options))
                << "\n";
  }
  return kExitOk;
}

int RunVerb(Verb verb, const CommandSpec& spec, CommandContext& context,
            std::span<const std::string> args) {
  // Any word starting with "--" other than --password-stdin is refused, "--" included, so this
  // command has no end-of-options marker.
  std::vector<std::string> words;
  bool fromStdin = false;
  for (const std::string& arg : args) {
    if (arg == "--password-stdin") {
      fromStdin = true;
    } else if (arg.starts_with("--")) {
      return UsageError(context, spec, "unknown option '" + arg + "'");
    } else {
      words.push_back(arg);
    }
  }
  // Exactly one path: none and two or more both get the usage error.
  if (words.size() != 1) return UsageError(context, spec, "one path is needed");
  const std::string path = LogicalPath(words[0]);
  if (path.empty()) return Fail(context, "'" + words[0] + "' is on no drive");
  std::optional<std::string> line;
  if (fromStdin) {
    line.emplace();
    // Only the first line is read; getline fails when standard input is at its end with nothing on
    // it.
    if (!std::getline(context.in, *line)) return Fail(context, "no password on standard input");
    // Strips the carriage return of a CRLF line, so "secret\r\n" gives "secret".
    if (line->ends_with('\r')) line->pop_back();
    // The question about an empty password would otherwise take its first answer, Yes.
    if (line->empty() && !context.options.answer) {
      return Fail(context, "the password is empty: give --yes to go on without one");
    }
  }
  // Built on every run: without --password-stdin it only forwards, so the terminal asks as usual.
  StdinPasswordPrompter prompter(context.prompter, std::move(line));
  // The interrupt watcher lives for the whole run; its token drives Progress, which RunCrypt
  // checks after the file or folder call returns.
  InterruptStop interrupt;
  Progress progress(interrupt.Token());
  return RunCrypt(verb, context, prompter, path, progress);
}

// Declared ahead because the specs below name these functions and each function passes its spec
// back to RunVerb.
int RunEncrypt(CommandContext& context, std::span<const std::string> args);
int RunDecrypt(CommandContext& context, std::span<const std::string> args);
int RunLock(CommandContext& context, std::span<const std::string> args);
int RunUnlock(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kEncryptSpec = {"encrypt", "encrypt a file with a password", kEncryptUsage,
                                      RunEncrypt};
constexpr CommandSpec kDecryptSpec = {"decrypt", "decrypt an encrypted file", kDecryptUsage,
                                      RunDecrypt};
constexpr CommandSpec kLockSpec = {"lock", "lock a folder with a password", kLockUsage, RunLock};
constexpr CommandSpec kUnlockSpec = {"unlock", "unlock a locked folder", kUnlockUsage, RunUnlock};

int RunEncrypt(CommandContext& context, std::span<const std::string> args) {
  return RunVerb(Verb::kEncrypt, kEncryptSpec, context, args);
}
int RunDecrypt(CommandContext& context, std::span<const std::string> args) {
  return RunVerb(Verb::kDecrypt, kDecryptSpec, context, args);
}
int RunLock(CommandContext& context, std::span<const std::string> args) {
  return RunVerb(Verb::kLock, kLockSpec, context, args);
}
int RunUnlock(CommandContext& context, std::span<const std::string> args) {
  return RunVerb(Verb::kUnlock, kUnlockSpec, context, args);
}

}  // namespace

// Adds the four crypt commands to the table; each spec carries its name, one-line summary, usage
// and runner.
void RegisterCryptCommands(CommandTable& table) {
  table.Add(kEncryptSpec);
  table.Add(kDecryptSpec);
  table.Add(kLockSpec);
  table.Add(kUnlockSpec);
}

}  // namespace kavo::cli
