// System-call helpers shared by the POSIX file primitives: errno to std::error_code, EINTR
// retries, logical-to-host mapping with the error the primitives report.
#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform::posix {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

// Repeats a system call that a signal interrupted.
template <typename Call>
auto RetryOnEintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// The host path of `logical`, or std::errc::no_such_file_or_directory in ec.
std::optional<std::string> MapToHost(std::string_view logical, std::error_code& ec);

// open(2) with O_CLOEXEC; -1 with ec set on failure. A folder is refused (is_a_directory),
// as a file handle on a folder would only fail later on every read.
int OpenHostFile(const std::string& hostPath, int flags, std::error_code& ec);

// A regular file opened for reading without waiting on a FIFO or a device: anything else is
// refused with std::errc::invalid_argument (is_a_directory for a folder).
int OpenRegularForRead(const std::string& hostPath, std::error_code& ec);

// Reads from `fd` until the end; the size from fstat is only a hint (files under /proc
// report 0).
std::string ReadToEnd(int fd, std::error_code& ec);
std::string ReadHostFile(const std::string& hostPath, std::error_code& ec);

void CloseFd(int fd);

// mkdir -p: true when `hostPath` is a folder afterwards (also when it was one already).
bool MakeHostFolders(const std::string& hostPath, std::error_code& ec);
bool IsHostFolder(const std::string& hostPath);  // follows symbolic links

// rename(2) that, as on Windows, refuses to replace an existing `to` (std::errc::file_exists)
// unless `to` is `from` under another spelling (a change of case on a case-blind volume).
bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& ec);

}  // namespace kavo::platform::posix
