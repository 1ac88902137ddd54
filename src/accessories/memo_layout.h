// How memos are kept in the memo record set: one record per memo under the folder "WL", named
// from the memo's beginning, valued text + ">" + "show"/"hide" + ">" + when it was written.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavo::accessories::memo_layout {

constexpr std::string_view kSetSuffix = "'s memos";  // after the user name
constexpr std::string_view kFolder = "WL";
constexpr char kFolderSeparator = '\\';
constexpr char kFieldSeparator = '>';

constexpr std::string_view kShown = "show";
constexpr std::string_view kHidden = "hide";

// A name is the text's first characters, marked as cut when the text is at least this long.
constexpr std::size_t kNameChars = 25;
constexpr std::string_view kCutMark = "...";

// Stored text and names never hold "\" (it would open a record folder), ">" (it separates the
// value's fields and ends a record name) or "|" (it ends a record). Each becomes a three-
// character token; "[" is a token too, so that every "[" in stored text starts one and no
// text can be mistaken for a token, nor for the record store's own "[NWL..." escapes.
struct Token {
  char plain;
  std::string_view stored;
};
constexpr Token kTokens[] = {{'[', "[[]"}, {'\\', "[/]"}, {'>', "[)]"}, {'|', "[!]"}};
constexpr std::size_t kTokenChars = 3;

// The line the wallpaper puts between two memos.
constexpr std::string_view kWallSeparator = "        -        \u00B7        -        ";
constexpr std::string_view kWallLineBreak = "::";  // a line break on the wallpaper only
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kInputLineBreak = "<NewLine>";  // in the one-line input box
constexpr std::string_view kMenuTag = ">Mem";
constexpr char kMenuEnd = '|';

}  // namespace kavo::accessories::memo_layout
