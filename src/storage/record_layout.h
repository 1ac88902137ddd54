// The layout of record files (".nvi") and of the info files that go with disk images.
// Writers and readers both take their widths and markers from here.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavo::record_layout {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFileExtension = ".nvi";
constexpr std::string_view kDefaultSetSuffix = "'s settings";

// Header line: field 0 (the text before the first "|") is empty, or this mark for a record
// set whose names keep their letter case (an image of a case-sensitive file system): there
// two names that differ only in case are two dictionary names and two folders. The fields
// after it are the folder dictionary.
constexpr std::string_view kCaseSensitiveMark = "CS";

// Folder lines: a 4-character prefix, the folder code ending in ">", the folder value, "|",
// then entries name + ">" + value + "|".
constexpr std::size_t kPrefixChars = 4;
constexpr std::string_view kBlankPrefix = "    ";
constexpr std::string_view kRootCode = ":_Root_:>";
constexpr char kCodeEnd = '>';
constexpr char kEntryEnd = '|';
constexpr char kNameEnd = '>';
constexpr char kFolderSeparator = '\\';
static_assert(kBlankPrefix.size() == kPrefixChars);

// A folder with more entries than one line's prefix can count goes on over continuation lines
// right after it: the same code with this folder value.
constexpr std::string_view kContinuationValue = "+";

// Escapes inside stored values. The first two are the historical ones; the lone CR and lone LF
// escapes are ours, so that no value can split a line.
constexpr std::string_view kPipeEscape = "{#\u00A6\\}";
constexpr std::string_view kCrLfEscape = "[NWL>}";
constexpr std::string_view kCrEscape = "[NWLr}";
constexpr std::string_view kLfEscape = "[NWLn}";

// A body this short holds no folder line worth a disk write.
constexpr std::size_t kMaxUnwrittenBody = 8;

// Info files: fixed-width lines after a lead-in, so that line n is found by position.
constexpr std::size_t kInfoTextBytes = 45;
constexpr std::size_t kInfoLineBytes = kInfoTextBytes + 2;  // + CR LF
constexpr std::size_t kInfoLinesOffset = 2;                 // bytes before line 0 (one CR LF)
constexpr std::string_view kInfoFileSuffix = "-Info.nvi";
static_assert(kInfoLineBytes == 47, "info lines are fixed-width; readers seek by index");

}  // namespace kavo::record_layout
