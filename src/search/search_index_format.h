// The layout of an image's search index ("<image>-Search.idx"), an extra file beside the
// record file that names, for every three-byte run of the folded names, the folder lines that
// hold it. The record and info files stay as they are; an index that is missing, older than
// its record file or damaged is never read (the search scans the record file instead).
//
// All numbers are little-endian. The file is:
//   Header                        (kHeaderBytes, fields below)
//   line starts                   (lineCount + 1) x u64: byte offset in the record file of
//                                 every folder line, then the end of the last one
//   line positions                lineCount x u64: the info-line number of each line's first
//                                 info line (its prefixes added up over the lines before it)
//   directory                     trigramCount x DirectoryEntry, by trigram
//   postings                      per trigram: line numbers, each as a LEB128 varint of its
//                                 distance to the one before (the first: of itself)
// Folder lines are the record file's lines after its header line, numbered from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavo::search::index_format {

constexpr std::string_view kMagic = "KVSRCHX2";  // 8 bytes; the last one is the version
constexpr std::string_view kFileSuffix = "-Search.idx";

// Header fields as byte offsets; each is a u64.
enum HeaderField : std::size_t {
  kMagicAt = 0,
  kRecordSizeAt = 8,      // the record file's size in bytes
  kRecordTimeAt = 16,     // its modification time, nanoseconds since 1970
  kRecordSampleAt = 24,   // Hash of its first and last kSampleBytes
  kLineCountAt = 32,      // folder lines
  kInfoLinesAt = 40,      // all their prefixes added up
  kTrigramCountAt = 48,   // directory entries
  kDirectoryAt = 56,      // byte offset of the directory
  kPostingsAt = 64,       // byte offset of the postings
  kFileSizeAt = 72,       // the whole index file
  kLinesHashAt = 80,      // Hash of line starts and positions
  kDirectoryHashAt = 88,  // Hash of the directory
  kHeaderHashAt = 96,     // Hash of the header bytes before this field
  kHeaderBytes = 104,
};

constexpr std::size_t kSampleBytes = 16 * 1024;

// A directory entry: 24 bytes.
constexpr std::size_t kEntryBytes = 24;
constexpr std::size_t kEntryTrigramAt = 0;  // u32: first byte << 16 | second << 8 | third
constexpr std::size_t kEntryCountAt = 4;    // u32: lines in the posting list
constexpr std::size_t kEntryOffsetAt = 8;   // u64: from the start of the postings
constexpr std::size_t kEntryBytesAt = 16;   // u32: bytes of the posting list
constexpr std::size_t kEntryHashAt = 20;    // u32: low half of Hash of the posting list

// A fast 64-bit hash for telling a damaged index from a whole one (not for security).
std::uint64_t Hash(std::string_view bytes, std::uint64_t seed = 0);

}  // namespace kavo::search::index_format
