// Feeds arbitrary bytes to the zip directory reader and checks what must hold for any archive:
// the listing ends, every listed entry lies within the file, every name is valid UTF-8 that
// no record line could be cut at, every info line has its width, every line is a well-formed
// folder line, and the prefixes add up to the info lines, so that every entry is found by
// position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "search/image_layout.h"
#include "search/zip_directory.h"
#include "storage/record_layout.h"

namespace {

namespace il = kavo::image_layout;
namespace rl = kavo::record_layout;

constexpr std::string_view kCode = "1\\f.zip";

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

std::uint64_t PrefixNumber(std::string_view line) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < rl::kPrefixChars && line[i] >= '0' && line[i] <= '9'; ++i) {
    number = number * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  return number;
}

// One line: prefix, code (our archive's), ">", "" or "+", "|", then "name>|" entries.
// Returns its prefix number.
std::uint64_t CheckLine(std::string_view line) {
  Check(line.size() > rl::kPrefixChars);
  const std::uint64_t count = PrefixNumber(line);
  Check(count >= 1 && count <= il::kMaxLineCount);
  Check(il::PrefixText(count) == line.substr(0, rl::kPrefixChars));
  std::string_view rest = line.substr(rl::kPrefixChars);
  Check(rest.starts_with(kCode));
  const std::size_t codeEnd = rest.find(rl::kCodeEnd);
  Check(codeEnd != std::string_view::npos);
  Check(rest.find_first_of("|\r\n") > codeEnd);
  rest.remove_prefix(codeEnd + 1);
  if (rest.starts_with(il::kContinuationValue)) rest.remove_prefix(il::kContinuationValue.size());
  Check(rest.starts_with(rl::kEntryEnd));
  rest.remove_prefix(1);
  std::uint64_t names = 0;
  while (!rest.empty()) {
    const std::size_t nameEnd = rest.find_first_of("|>\r\n");
    Check(nameEnd != std::string_view::npos && rest.substr(nameEnd, 2) == ">|");
    rest.remove_prefix(nameEnd + 2);
    ++names;
  }
  Check(names + 1 <= count);
  return count;
}

// Every entry from its local header to the end of its data inside the file, named safely.
void CheckListing(const kavo::ZipListing& listing, std::size_t size) {
  for (const kavo::ZipEntry& entry : listing.entries) {
    Check(entry.headerAt < size && size - entry.headerAt >= 30);
    Check(entry.dataEnd >= entry.headerAt + 30 && entry.dataEnd <= size);
    Check(kavo::utf8::IsValid(entry.name));
    Check(entry.name.find_first_of(std::string_view("|>\\\r\n\0", 6)) == std::string::npos);
  }
  Check(listing.errorOffset <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kavo::MemoryByteSource source(bytes);
  const std::string archiveLine = il::InfoLine(std::to_string(size), "", il::kKindZip, "f.zip");
  const kavo::ZipListing listing = kavo::ListZipEntries(source);
  CheckListing(listing, size);
  std::uint64_t entryCount = 0;
  const kavo::ZipDirectory result = kavo::ZipDirectoryOf(listing, {kCode, archiveLine}, entryCount);
  Check(entryCount == listing.entries.size());
  Check(result.error == listing.error && result.errorOffset == listing.errorOffset);

  for (const std::string& info : result.infoLines) {
    Check(info.size() == rl::kInfoTextBytes);
    Check(info[il::kKindColumn] == il::kKindZipEntry);
  }
  Check(entryCount <= result.infoLines.size());
  for (const std::string& info : result.infoLines) Check(kavo::utf8::IsValid(info));
  Check(result.errorOffset <= size);

  std::string_view lines = result.lines;
  Check(lines.starts_with(rl::kCrLf));
  std::uint64_t infoPositions = 0;
  while (!lines.empty()) {
    lines.remove_prefix(rl::kCrLf.size());
    const std::size_t end = std::min(lines.find(rl::kCrLf), lines.size());
    infoPositions += CheckLine(lines.substr(0, end));
    lines.remove_prefix(end);
  }
  // The root line's first position is the archive's own line, which the builder writes.
  Check(infoPositions == result.infoLines.size() + 1);
  return 0;
}
