#include "platform/paths.h"

#include <vector>

#include "platform/drive_table.h"
#include "platform/posix/drive_letter.h"
#include "platform/posix/host_path.h"
#include "platform/utf8.h"

namespace kavo::platform {

namespace {

// Logical names keep these as private-use code points U+F000 + code: the characters a
// Windows name cannot hold (control characters too: a newline would break a record line).
constexpr char32_t kEscapedCharBase = 0xF000;
// Bytes 0x80..0xFF that are not part of valid UTF-8 become U+F080 + (byte - 0x80).
constexpr char32_t kRawByteBase = 0xF080;
constexpr char32_t kEscapeAreaLast = 0xF0FF;
constexpr unsigned char kFirstHighByte = 0x80;

bool MustEscape(char32_t c) {
  if (c >= 0x01 && c < 0x20) return true;
  switch (c) {
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool IsInEscapeArea(char32_t c) { return c >= kEscapedCharBase && c <= kEscapeAreaLast; }

void AppendRawBytes(std::string& out, std::string_view bytes) {
  for (char b : bytes) {
    utf8::Append(out, kRawByteBase + (static_cast<unsigned char>(b) - kFirstHighByte));
  }
}

bool IsLogicalSeparator(char c) { return c == '\\' || c == '/'; }

// A name that would leave its folder on the host ("..", or one holding "/" through U+F02F)
// or that the host cannot hold (NUL).
bool IsSafeHostName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Most names are plain ASCII with nothing to escape; they map to themselves, and a walk or a
// listing maps one per entry.
bool IsPlainAscii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || MustEscape(byte)) return false;
  }
  return true;
}

}  // namespace

std::string HostTextToLogical(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = utf8::DecodeNext(text, pos);
    const std::string_view bytes = text.substr(start, pos - start);
    // A literal code point of the escape area is kept as its bytes, or decoding it back
    // would be ambiguous.
    if (c == utf8::kInvalid || IsInEscapeArea(c)) {
      AppendRawBytes(out, bytes);
    } else if (MustEscape(c) && keep.find(static_cast<char>(c)) == std::string_view::npos) {
      utf8::Append(out, kEscapedCharBase + c);
    } else {
      out += bytes;
    }
  }
  return out;
}

std::string HostNameToLogical(std::string_view hostName) {
  if (IsPlainAscii(hostName)) return std::string(hostName);
  return HostTextToLogical(hostName, {});
}

std::string LogicalNameToHost(std::string_view logicalName) {
  std::string out;
  out.reserve(logicalName.size());
  std::size_t pos = 0;
  while (pos < logicalName.size()) {
    const std::size_t start = pos;
    const char32_t c = utf8::DecodeNext(logicalName, pos);
    if (c != utf8::kInvalid && c >= kRawByteBase && c <= kEscapeAreaLast) {
      out += static_cast<char>(kFirstHighByte + (c - kRawByteBase));
    } else if (c != utf8::kInvalid && c >= kEscapedCharBase && c < kRawByteBase) {
      out += static_cast<char>(c - kEscapedCharBase);
    } else {
      out += logicalName.substr(start, pos - start);
    }
  }
  return out;
}

std::optional<std::string> ToHostPath(std::string_view logical) {
  if (logical.size() < 2 || !posix::IsDriveLetter(logical[0]) || logical[1] != ':') {
    return std::nullopt;
  }
  const std::string_view rest = logical.substr(2);
  if (!rest.empty() && !IsLogicalSeparator(rest[0])) return std::nullopt;  // "C:dir" is relative
  const DriveEntry* drive = Drives().Find(logical[0]);
  if (drive == nullptr) return std::nullopt;
  std::vector<std::string> hostNames;
  for (std::string_view name : posix::SplitNormalised(rest, "\\/")) {
    hostNames.push_back(LogicalNameToHost(name));
    if (!IsSafeHostName(hostNames.back())) return std::nullopt;
  }
  return posix::JoinHostPath(drive->hostRoot, hostNames);
}

std::string ToLogicalPath(std::string_view host) {
  if (host.empty()) return {};
  const std::string normalised = posix::NormaliseHostPath(host);
  const DriveEntry* drive = Drives().FindByHostPath(normalised);
  if (drive == nullptr) return {};
  std::string logical{drive->letter, ':', '\\'};
  const std::string_view below = std::string_view(normalised).substr(drive->hostRoot.size());
  bool first = true;
  for (std::string_view name : posix::SplitNormalised(below, "/")) {
    if (!first) logical += '\\';
    logical += HostNameToLogical(name);
    first = false;
  }
  return logical;
}

}  // namespace kavo::platform
