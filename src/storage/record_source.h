// Where the record store reads and writes its files: the program folder on disk, or texts
// held in memory (tests, the fuzz targets). The store parses and edits the same way over
// either; only the bytes come from a different place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "storage/io.h"

namespace kavo {

// The text of a whole file, valid while this lives: a mapping, or a view of memory.
class SourceText {
 public:
  SourceText() = default;
  explicit SourceText(platform::MappedFile file) : file_(std::move(file)) {}
  explicit SourceText(std::string_view memory) : memory_(memory) {}
  std::string_view Text() const { return memory_ ? *memory_ : file_.Text(); }

 private:
  platform::MappedFile file_;
  std::optional<std::string_view> memory_;
};

class RecordSource {
 public:
  virtual ~RecordSource() = default;

  // The folder that holds the record files (a logical path without a trailing "\").
  virtual std::string Folder() = 0;
  virtual bool Exists(std::string_view path) = 0;
  virtual std::optional<platform::FileTime> ModifiedTime(std::string_view path) = 0;
  // Completes a replacement of the record set `path` that a crash cut short.
  virtual void Settle(std::string_view path) = 0;
  // The bytes of the first line (without its "\n"), not reading the rest of the file.
  virtual std::string FirstLine(std::string_view path) = 0;
  // At most the first `count` bytes of the file.
  virtual std::string FirstBytes(std::string_view path, std::size_t count) = 0;
  virtual SourceText Read(std::string_view path, std::error_code& ec) = 0;
  // The whole file as a copy; "" when it is missing or cannot be read.
  virtual std::string Load(std::string_view path) = 0;
  // Replaces the file by `parts` followed by CR LF. When it cannot, the parts are written
  // over the start of the file and the user hears a beep. True when replaced.
  virtual bool Save(std::string_view path, std::span<const std::string_view> parts) = 0;
};

class FileRecordSource final : public RecordSource {
 public:
  explicit FileRecordSource(Prompter& prompter) : io_(prompter) {}

  std::string Folder() override;
  bool Exists(std::string_view path) override;
  std::optional<platform::FileTime> ModifiedTime(std::string_view path) override;
  void Settle(std::string_view path) override;
  std::string FirstLine(std::string_view path) override;
  std::string FirstBytes(std::string_view path, std::size_t count) override;
  SourceText Read(std::string_view path, std::error_code& ec) override;
  std::string Load(std::string_view path) override;
  bool Save(std::string_view path, std::span<const std::string_view> parts) override;

 private:
  io io_;
};

// Files are keyed by their exact path; each save moves a private clock on, so a reload sees
// a set written since it was read.
class MemoryRecordSource final : public RecordSource {
 public:
  explicit MemoryRecordSource(std::string folder = "C:\\Records") : folder_(std::move(folder)) {}

  void Put(std::string_view path, std::string bytes);
  // The bytes of the file, or nothing when it does not exist.
  const std::string* Find(std::string_view path) const;

  std::string Folder() override { return folder_; }
  bool Exists(std::string_view path) override { return Find(path) != nullptr; }
  std::optional<platform::FileTime> ModifiedTime(std::string_view path) override;
  void Settle(std::string_view) override {}
  std::string FirstLine(std::string_view path) override;
  std::string FirstBytes(std::string_view path, std::size_t count) override;
  SourceText Read(std::string_view path, std::error_code& ec) override;
  std::string Load(std::string_view path) override;
  bool Save(std::string_view path, std::span<const std::string_view> parts) override;

 private:
  struct File {
    std::string bytes;
    platform::FileTime modified;
  };
  std::string folder_;
  std::map<std::string, File, std::less<>> files_;
  std::int64_t clock_ = 0;
};

}  // namespace kavo
