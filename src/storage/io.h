// Whole-file and byte-range reads and writes, and the two helpers that take delimited texts
// apart. Paths are logical; files are touched only through the platform layer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/prompter.h"

namespace kavo {

class io {
 public:
  explicit io(Prompter& prompter) : prompter_(prompter) {}

  // Writes the bytes of `str` from the first byte of the file; creates a missing file and
  // never shortens an existing one. Failures are ignored.
  void SaveB(std::string_view str, std::string_view path);
  // Replaces the file by `str` + CR LF atomically. When the file cannot be replaced, `str` is
  // written over its start with SaveB and the prompter beeps. True when replaced.
  bool Save(std::string_view str, std::string_view recName);
  // The file's text without its last two bytes (the CR LF that Save adds). A failure (also a
  // file shorter than 2 bytes) is shown as a critical message: the path as text, the error
  // as title; the result is then empty.
  std::string loadf(std::string_view recName);
  // `length` bytes from byte `start` (counting from 1; 0 = the beginning). A `length` of 0
  // reads the whole file and receives its length. Bytes beyond the end of the file stay NUL.
  // A missing file, a failure, or an open slower than the slow-open limit gives "".
  std::string LoadB(std::string_view path, std::uint64_t start, std::uint64_t& length);

  // Field `part` of `source` split at `delimiter` (from 0; negative counts from the end).
  // With `pNew` ".Null" the last field is removed (only the last); with any other non-empty
  // `pNew` the field is replaced (appended when beyond the last). Splits no further than
  // needed when `part` >= 0.
  static std::string VL(std::string_view source, int part, std::string_view delimiter = "|",
                        std::string_view pNew = {});
  // A piece of `lll` relative to its last separator `sep` ("" = "|"). tip < 0: from the
  // character -tip-1 places after the separator to the end minus `remSep`; tip >= 0: from
  // position tip+1 up to the separator, minus `remSep`. See the tests for the common uses.
  static std::string LBB(std::string_view lll, int tip, int remSep = 0, std::string_view sep = "|",
                         bool ignoreEnd = false);

  void SetSlowOpenLimit(std::chrono::milliseconds limit) { slowOpenLimit_ = limit; }

 private:
  Prompter& prompter_;
  std::chrono::milliseconds slowOpenLimit_{2000};  // a sleeping drive must not block a preview
};

}  // namespace kavo
