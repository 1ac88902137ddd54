/*
 * Reads a file for the text preview and converts between its bytes and the text shown. The file is
 * read in chunks, and each chunk's UTF-8 is decoded as it arrives, with one replacement character
 * for each bad byte. In byte-safe mode, NUL bytes become kZeroByteMark and the file's own copies
 * of that mark become kRealDotMark, so BytesOfSafeText can rebuild the bytes. TextOfBytes reports
 * how far it decoded, and ReadPreviewText keeps the undecoded tail of each chunk to go in front of
 * the next one. Line-ending helpers and the texts for a partly loaded file complete the set.
 */
#include "window/core/preview_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kavo::window {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::size_t kChunkBytes = 64 * 1024;

// The length of the UTF-8 character starting at `bytes[0]`: 0 when invalid, -1 when the
// bytes end inside it.
int CharLength(std::string_view bytes) {
  // The caller must pass at least one byte.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  int length = 0;
  unsigned min = 0;
  if (lead < 0x80) return 1;
  // min rejects overlong forms: for example, C0 80 decodes to 0, which is below 0x80, so it gives
  // 0. Continuation bytes 80–BF and leads from F8 up are invalid as leads.
  if ((lead & 0xE0) == 0xC0) length = 2, min = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, min = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, min = 0x10000;
  else return 0;
  // This keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  unsigned code = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    // Running out of bytes gives -1 as soon as a continuation byte is missing, before the full
    // value can be checked.
    if (static_cast<std::size_t>(i) >= bytes.size()) return -1;
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

int PreviewText::LoadedPercent() const {
  // An empty file counts as fully loaded.
  if (fileBytes == 0) return 100;
  return static_cast<int>(readBytes * 100 / fileBytes);
}

std::string TextOfBytes(std::string_view bytes, bool byteSafe, bool& allText, std::size_t& used) {
  std::string text;
  // The reserve leaves room for replacement characters, which are three bytes each.
  text.reserve(bytes.size() + bytes.size() / 16);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (byteSafe && rest[0] == '(') {
      // The file's own "(b!d)" would come back as a "·": such a text is not the file.
      if (rest.size() < kRealDotMark.size() && kRealDotMark.substr(0, rest.size()) == rest) break;
      // The file's own kRealDotMark text is not escaped, so BytesOfSafeText would change it. The
      // text therefore no longer gives the file back.
      if (rest.substr(0, kRealDotMark.size()) == kRealDotMark) allText = false;
    }
    const int length = CharLength(rest);
    if (length < 0) break;
    // Only one byte is skipped, so decoding picks up again at the next byte. allText is only ever
    // cleared here; the caller sets its starting value.
    if (length == 0) {
      text += kReplacement;
      allText = false;
      ++at;
      continue;
    }
    const std::string_view one = bytes.substr(at, static_cast<std::size_t>(length));
    // `one` is always a single character, so kZeroByteMark can only match if it is one character
    // itself.
    if (byteSafe && one == std::string_view("\0", 1)) {
      text += kZeroByteMark;
    } else if (byteSafe && one == kZeroByteMark) {
      text += kRealDotMark;
    } else {
      text += one;
    }
    at += static_cast<std::size_t>(length);
  }
  used = at;
  return text;
}

std::string BytesOfSafeText(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // The zero-byte mark is tested first, and each mark is turned back as in TextOfBytes.
    // Replacement characters stay as they are, so the original bytes come back only for text whose
    // allText stayed true.
    if (text.substr(at, kZeroByteMark.size()) == kZeroByteMark) {
      bytes += '\0';
      at += kZeroByteMark.size();
    } else if (text.substr(at, kRealDotMark.size()) == kRealDotMark) {
      bytes += kZeroByteMark;
      at += kRealDotMark.size();
    } else {
      bytes += text[at++];
    }
  }
  return bytes;
}

LineEnds LineEndsOf(std::string_view text) {
  bool lf = false;
  bool crlf = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r') {
      // A lone "\r", or one at the very end, makes the result kMixed at once.
      if (at + 1 >= text.size() || text[at + 1] != '\n') return LineEnds::kMixed;
      crlf = true;
      ++at;
    } else if (text[at] == '\n') {
      lf = true;
    }
  }
  if (lf && crlf) return LineEnds::kMixed;
  return crlf ? LineEnds::kCrLf : lf ? LineEnds::kLf : LineEnds::kNone;
}

std::string WithoutCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Only a "\r" directly before "\n" is dropped; a lone "\r" is kept.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
    out += text[at];
  }
  return out;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    // Every "\n" gets a "\r", even one that already has it, so the input should have no CR, such
    // as the output of WithoutCr.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string IncompleteNotice(int percent) {
  // For example, 25 gives "Only 25% of the file was loaded." after two line breaks.
  // ReadPreviewText appends it to the text.
  return "\n\n<File loading time was exceeded. Only " + std::to_string(percent) +
         "% of the file was loaded.>";
}

std::string IncompleteTitle(int percent) {
  return "Only " + std::to_string(percent) + "% Loaded";
}

PreviewText ReadPreviewText(const std::string& path, bool byteSafe, std::uint64_t maxBytes,
                            std::chrono::milliseconds time, const std::atomic<bool>* stop) {
  PreviewText result;
  result.byteSafe = byteSafe;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat facts {};
  // Directories, devices and other non-regular files are refused with "not a file". A failed open
  // gives the system's error text instead.
  if (fd < 0 || ::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    result.error = fd < 0 ? std::strerror(errno) : "not a file";
    if (fd >= 0) ::close(fd);
    return result;
  }
  result.fileBytes = static_cast<std::uint64_t>(facts.st_size);
  const auto deadline = std::chrono::steady_clock::now() + time;
  std::vector<char> chunk(kChunkBytes);
  std::string carry;
  bool ended = false;
  while (result.readBytes < maxBytes) {
    // The stop flag and the deadline are checked before each read, so one read may still end after
    // the deadline.
    if ((stop != nullptr && stop->load()) || std::chrono::steady_clock::now() > deadline) break;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, maxBytes - result.readBytes));
    const ssize_t got = ::read(fd, chunk.data(), want);
    // A read broken by a signal is retried; any other failure ends reading and records its error.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = std::strerror(errno);
      break;
    }
    if (got == 0) {
      ended = true;
      break;
    }
    result.readBytes += static_cast<std::uint64_t>(got);
    // carry holds the undecoded tail of the last chunk plus the new chunk. The decoded part is
    // removed from it after each call.
    carry.append(chunk.data(), static_cast<std::size_t>(got));
    std::size_t used = 0;
    result.text += TextOfBytes(carry, byteSafe, result.allText, used);
    carry.erase(0, used);
  }
  ::close(fd);
  // A file whose stated size was read whole counts as complete even before its end is seen.
  result.complete = result.error.empty() && (ended || result.readBytes >= result.fileBytes);
  // Leftover bytes after a complete read came from a cut character or a cut mark. A cut mark
  // starts with "(" and is kept as it stands; anything else becomes one replacement character.
  if (!carry.empty()) {
    // The end of the file cut a character: what is left is not text.
    if (result.complete && carry[0] == '(') {
      result.text += carry;  // the start of a mark, plain ASCII at the very end
    } else if (result.complete) {
      result.text += kReplacement;
      result.allText = false;
    } else {
      // For a partial read, the undecoded bytes are not counted, so the percentage matches the
      // text shown.
      result.readBytes -= carry.size();
    }
  }
  // A read error gets no notice; only reading cut short by the byte limit, the deadline or the
  // stop flag does. For example, 250,000 of 1,000,000 bytes gives 25%.
  if (!result.complete && result.error.empty()) {
    result.text += IncompleteNotice(result.LoadedPercent());
  }
  return result;
}

}  // namespace kavo::window
