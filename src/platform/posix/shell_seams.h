// Seams that let tests force what a machine rarely offers (a cross-device move, a stop in
// the middle of a file, a fake opener). Production code never changes them; tests change
// them only while no job runs.
#pragma once

#include <functional>
#include <string>
#include <system_error>

namespace kavo::platform::posix {

using MoveRenameFn = bool (*)(const std::string& from, const std::string& to, std::error_code& ec);

struct ShellSeams {
  MoveRenameFn moveRename;                 // the rename a move tries first
  std::function<void()> afterBlockCopied;  // after each block of a file copy
  std::function<void()> afterFileCopied;   // after each file or link is in place
  std::string opener;                      // the program OpenWithDesktop starts
  std::string busCall;                     // the program that asks the file manager over D-Bus
};

ShellSeams& Seams();

}  // namespace kavo::platform::posix
