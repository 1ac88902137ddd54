/*
 * Implements both record sources. FileRecordSource goes to disk through the platform layer and io;
 * MemoryRecordSource keeps files in an ordered map with a counter standing in for modification
 * times. Both save as the parts followed by CR LF. The disk source first tries to replace the file
 * whole and falls back to io::Save, which writes over the file's start. Only the disk source
 * completes interrupted record-set replacements.
 */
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

// The total size is reserved first, so each append fits without reallocating.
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

// Images are large: the file is mapped (a small one read whole) and only its first line is
// copied, once, from the page cache.
std::string FileRecordSource::FirstLine(std::string_view path) {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::Open(path, ec);
  const std::string_view text = file.Text();
  // A file without "\n" is returned whole. The "\r" of a CR LF line stays in the result.
  return std::string(text.substr(0, text.find('\n')));
}

std::string FileRecordSource::FirstBytes(std::string_view path, std::size_t count) {
  std::error_code ec;
  const platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  std::string bytes(count, '\0');
  // The buffer is cut to the count ReadAt reports, so a short file gives fewer than `count` bytes
  // and a file that did not open gives "".
  bytes.resize(file.IsOpen() ? file.ReadAt(0, bytes, ec) : 0);
  return bytes;
}

SourceText FileRecordSource::Read(std::string_view path, std::error_code& ec) {
  return SourceText(platform::MappedFile::Open(path, ec));
}

std::string FileRecordSource::Load(std::string_view path) {
  std::uint64_t length = 0;
  // A length of 0 asks LoadB for the whole file; the length it writes back is not used. A missing
  // file or a slow open gives "".
  return io_.LoadB(path, 0, length);
}

// The parts go to the file as they are: an image's body is tens of megabytes, and joining
// it to its header would hold another copy at once.
bool FileRecordSource::Save(std::string_view path, std::span<const std::string_view> parts) {
  std::vector<std::string_view> all(parts.begin(), parts.end());
  // CR LF goes as a separate part, matching the CR LF io::Save adds in the fallback, so both paths
  // end the file alike.
  all.push_back(rl::kCrLf);
  std::error_code ec;
  if (platform::ReplaceFileWith(path, all, ec)) return true;
  // The joined copy of all parts is made only when the replacement failed.
  return io_.Save(Joined(parts), path);  // keeps what it can, beeps
}

void MemoryRecordSource::Put(std::string_view path, std::string bytes) {
  // operator[] creates the entry when it is missing; an existing file's bytes are overwritten.
  File& file = files_[std::string(path)];
  file.bytes = std::move(bytes);
  // Each Put moves the counter on by one second, so two writes never share a modification time;
  // the first file written gets 1 s.
  file.modified = platform::FileTime(std::chrono::seconds(++clock_));
}

const std::string* MemoryRecordSource::Find(std::string_view path) const {
  // The map's std::less<> comparator lets a string_view be looked up without building a string.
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

std::string MemoryRecordSource::FirstBytes(std::string_view path, std::size_t count) {
  const std::string* bytes = Find(path);
  return bytes == nullptr ? std::string() : bytes->substr(0, count);
}

SourceText MemoryRecordSource::Read(std::string_view path, std::error_code& ec) {
  const std::string* bytes = Find(path);
  if (bytes == nullptr) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return SourceText();
  }
  ec.clear();
  // The view points into the stored string. It is valid only until Put replaces that path's bytes.
  return SourceText(std::string_view(*bytes));
}

std::string MemoryRecordSource::Load(std::string_view path) {
  const std::string* bytes = Find(path);
  return bytes == nullptr ? std::string() : *bytes;
}

bool MemoryRecordSource::Save(std::string_view path, std::span<const std::string_view> parts) {
  std::string text = Joined(parts);
  // This is the same trailing CR LF the disk source writes, and the save always succeeds.
  text.append(rl::kCrLf);
  Put(path, std::move(text));
  return true;
}

}  // namespace kavo
