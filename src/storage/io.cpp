/*
 * Saves and loads whole files for the store through the platform file layer. Save adds a CRLF and
 * replaces the file; if that fails, it writes the text in place with SaveB and beeps. loadf reads
 * such a file back, drops its last two bytes and shows any error through the prompter. LoadB reads
 * a byte range, or the whole file when the length is zero.
 */
#include "storage/io.h"

#include <algorithm>
#include <system_error>

#include "platform/file_system.h"

namespace kavo {

namespace {
constexpr std::string_view kCrLf = "\r\n";
}

void io::SaveB(std::string_view str, std::string_view path) {
  std::error_code ec;
  platform::File file = platform::File::Open(path, platform::OpenMode::kWrite, ec);
  if (file.IsOpen()) file.WriteAt(0, str, ec);
}

bool io::Save(std::string_view str, std::string_view recName) {
  std::string text;
  text.reserve(str.size() + kCrLf.size());
  text.append(str).append(kCrLf);
  std::error_code ec;
  if (platform::ReplaceFile(recName, text, ec)) return true;
  // The file could not be replaced (a full disk, a read-only folder): keep what can be kept.
  SaveB(str, recName);
  prompter_.Beep();
  return false;
}

std::string io::loadf(std::string_view recName) {
  std::error_code ec;
  std::string text = platform::ReadWholeFile(recName, ec);
  // A file shorter than the CRLF that Save appends is reported as an error, just like a failed
  // read.
  if (!ec && text.size() < kCrLf.size()) ec = std::make_error_code(std::errc::invalid_argument);
  if (ec) {
    prompter_.Show({std::string(recName), ec.message(), MsgIcon::kCritical, MsgButtons::kOk});
    return {};
  }
  text.resize(text.size() - kCrLf.size());
  return text;
}

std::string io::LoadB(std::string_view path, std::uint64_t start, std::uint64_t& length) {
  if (!platform::Exists(path)) return {};
  std::error_code ec;
  platform::File file = platform::File::OpenForReadWithin(path, slowOpenLimit_, ec);
  if (!file.IsOpen()) return {};
  if (length == 0) {
    const std::optional<std::uint64_t> size = file.Size(ec);
    if (!size) return {};
    length = *size;
  }
  std::string text(length, '\0');
  // start counts from 1, and both 0 and 1 read from the first byte; a length of 0 reads the whole
  // file and hands its size back through `length`.
  const std::uint64_t offset = start == 0 ? 0 : start - 1;
  const std::size_t got = file.ReadAt(offset, text, ec);
  // Bytes past the end stay NUL; a read error keeps what came before it.
  if (ec) text.resize(got);
  return text;
}

}  // namespace kavo
