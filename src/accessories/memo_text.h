// Memo texts and names as the memo record set holds them, and the texts the wallpaper and the
// tray menu are made of. Pure functions: no store, no clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::accessories {

struct Memo {
  std::string name;      // the record name under "WL" (tokens and all), unique in the set
  std::string text;      // exactly as written, line breaks and all
  bool shown = false;    // drawn on the wallpaper
  std::string dateTime;  // "YYYY-MM-DD HH:MM:SS" when last written; empty for older records
};

// Text to stored form and back; DecodeMemoText(EncodeMemoText(t)) == t for every text.
std::string EncodeMemoText(std::string_view text);
std::string DecodeMemoText(std::string_view stored);

// The one-line form an input box shows and takes: each line break as "<NewLine>"; what the
// person types back gets CR LF for each "<NewLine>".
std::string MemoInputText(std::string_view text);
std::string MemoFromInput(std::string_view answer);

// The record name a text is given before the " (n)" rule: its first 25 characters and "..."
// when it has 25 or more, else the whole text; line breaks become blanks (a name is one
// line), then encoded.
std::string MemoNameFor(std::string_view text);
// How a record name reads in a list or a menu.
std::string MemoDisplayName(std::string_view name);

// `base`, or `base` + " (n)" with the smallest n = 1, 2, ... not in `taken`. Names are
// compared the way the record set compares them: exactly, or ignoring case.
std::string UniqueMemoName(std::string_view base, const std::vector<std::string>& taken,
                           bool caseSensitive);

std::string MemoValue(std::string_view text, bool shown, std::string_view dateTime);
Memo ParseMemo(std::string_view name, std::string_view value);

// The shown memos as the wallpaper writes them: each text with "::" as a line break, then a
// line break; a separator line between two memos. Empty when no memo is shown.
std::string WallText(const std::vector<Memo>& memos);
// The shown memos as menu entries: name + ">Mem" + "|" each.
std::string ShownMemoMenu(const std::vector<Memo>& memos);

}  // namespace kavo::accessories
