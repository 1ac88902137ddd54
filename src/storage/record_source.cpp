#include "storage/record_source.h"

#include <chrono>
#include <vector>

#include "platform/file_replace.h"
#include "platform/program_folder.h"
#include "storage/record_layout.h"
#include "storage/record_set_files.h"

namespace kavo {

namespace rl = record_layout;

namespace {

std::string Joined(std::span<const std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace

std::string FileRecordSource::Folder() { return platform::ProgramFolder(); }

bool FileRecordSource::Exists(std::string_view path) { return platform::Exists(path); }

std::optional<platform::FileTime> FileRecordSource::ModifiedTime(std::string_view path) {
  return platform::ModifiedTime(path);
}

void FileRecordSource::Settle(std::string_view path) { SettleRecordSet(path); }

// Images are large: the file is read in blocks only up to its first line break.
std::string FileRecordSource::FirstLine(std::string_view path) {
  std::error_code ec;
  platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  std::string line;
  char block[1 << 16];
  for (std::uint64_t offset = 0; file.IsOpen();) {
    const std::size_t got = file.ReadAt(offset, block, ec);
    const std::string_view chunk(block, got);
    const std::size_t end = chunk.find('\n');
    line.append(chunk.substr(0, end));
    if (end != std::string_view::npos || got < sizeof block) break;
    offset += got;
  }
  return line;
}

SourceText FileRecordSource::Read(std::string_view path, std::error_code& ec) {
  return SourceText(platform::MappedFile::Open(path, ec));
}

std::string FileRecordSource::Load(std::string_view path) {
  std::uint64_t length = 0;
  return io_.LoadB(path, 0, length);
}

// The parts go to the file as they are: an image's body is tens of megabytes, and joining
// it to its header would hold another copy at once.
bool FileRecordSource::Save(std::string_view path, std::span<const std::string_view> parts) {
  std::vector<std::string_view> all(parts.begin(), parts.end());
  all.push_back(rl::kCrLf);
  std::error_code ec;
  if (platform::ReplaceFileWith(path, all, ec)) return true;
  return io_.Save(Joined(parts), path);  // keeps what it can, beeps
}

void MemoryRecordSource::Put(std::string_view path, std::string bytes) {
  File& file = files_[std::string(path)];
  file.bytes = std::move(bytes);
  file.modified = platform::FileTime(std::chrono::seconds(++clock_));
}

const std::string* MemoryRecordSource::Find(std::string_view path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second.bytes;
}

std::optional<platform::FileTime> MemoryRecordSource::ModifiedTime(std::string_view path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second.modified;
}

std::string MemoryRecordSource::FirstLine(std::string_view path) {
  const std::string* bytes = Find(path);
  if (bytes == nullptr) return {};
  return bytes->substr(0, bytes->find('\n'));
}

SourceText MemoryRecordSource::Read(std::string_view path, std::error_code& ec) {
  const std::string* bytes = Find(path);
  if (bytes == nullptr) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return SourceText();
  }
  ec.clear();
  return SourceText(std::string_view(*bytes));
}

std::string MemoryRecordSource::Load(std::string_view path) {
  const std::string* bytes = Find(path);
  return bytes == nullptr ? std::string() : *bytes;
}

bool MemoryRecordSource::Save(std::string_view path, std::span<const std::string_view> parts) {
  std::string text = Joined(parts);
  text.append(rl::kCrLf);
  Put(path, std::move(text));
  return true;
}

}  // namespace kavo
