// The layout of a disk image: folder lines in the record file (see storage/record_layout.h)
// and the fixed-width info lines of its "-Info.nvi" companion. Writers (image builder, zip
// reader) and readers (lookup, listing) take every width and marker from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/record_layout.h"

namespace kavo::image_layout {

using record_layout::kInfoLineBytes;
using record_layout::kInfoLinesOffset;
using record_layout::kInfoTextBytes;

// Info line columns, as byte offsets into the 45-byte text.
constexpr std::size_t kSizeColumn = 0;   // size in bytes, decimal, from the first column
constexpr std::size_t kDateColumn = 11;  // date-time text
constexpr std::size_t kDateChars = 19;   // YYYY-MM-DD HH:MM:SS, local time
constexpr std::size_t kKindColumn = 33;  // kind marker
constexpr std::size_t kNameColumn = 34;  // the start of the name
constexpr std::size_t kNameBytes = kInfoTextBytes - kNameColumn;
static_assert(kDateColumn + kDateChars <= kKindColumn, "the date never reaches the kind marker");
static_assert(kNameBytes == 11);

constexpr char kKindFolderWithSubfolders = '#';
constexpr char kKindFolder = '_';
constexpr char kKindFile = '.';
constexpr char kKindZip = '+';
constexpr char kKindZipEntry = '^';

// A line's prefix holds its info-line count in 4 characters. A folder (or archive folder)
// with more entries is written as one line holding the first ones followed directly by
// continuation lines with the same code, each with a copy of the folder's own info line
// and the folder value kContinuationValue, so that every line's prefix stays within 4 digits
// and info positions keep adding up.
constexpr std::uint64_t kMaxLineCount = 9999;
using record_layout::kContinuationValue;

// The drive facts line: folder "::" (code "::>") with these records, written in this order.
constexpr std::string_view kFactsFolder = "::";
constexpr std::string_view kFactSerial = "::\\serial";
constexpr std::string_view kFactType = "::\\type";
constexpr std::string_view kFactFileSystem = "::\\fsys";
constexpr std::string_view kFactSize = "::\\size";
constexpr std::string_view kFactFree = "::\\free";

// "Archives" + "\" + kind code + "\" + name, under the program folder.
constexpr std::string_view kArchivesFolder = "Archives";
constexpr std::string_view kTempImage = "Temp";
constexpr std::string_view kPreviewSuffix = "-Preview.nvi";

// The prefix text of a count: left aligned, padded with blanks to 4 characters.
std::string PrefixText(std::uint64_t count);

// A 45-byte info line: `size` from column 1, `dateTime` from column 12, `kind` in column 34
// and as much of `name` from column 35 as fits in whole UTF-8 characters; blanks elsewhere.
std::string InfoLine(std::string_view size, std::string_view dateTime, char kind,
                     std::string_view name);
// The same line added to the end of `out`.
void AppendInfoLine(std::string& out, std::string_view size, std::string_view dateTime, char kind,
                    std::string_view name);

// A folder's own name from its code as stored ("Docs\b.zip>") or its decoded path
// ("Docs\b.zip\"): the last component, after a "/" for a directory inside an archive.
std::string_view FolderOwnName(std::string_view folder);

// The longest prefix of `text` of whole UTF-8 characters that fits in `bytes`.
std::string_view CutToBytes(std::string_view text, std::size_t bytes);

}  // namespace kavo::image_layout
