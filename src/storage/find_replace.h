// Find and replace in the text preview's box, as the find/replace dialog asks for it. Pure:
// the caller applies the result to the box (text, selection, focus, beep, message).
//
// Positions and lengths are byte offsets into the UTF-8 text; a match always starts and
// ends on whole characters. Without the match-case flag, letters are compared with the
// simple case folding of text::Fold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavo {

// The find dialog's flag values.
inline constexpr int kFindWholeWord = 2;  // found only between blanks
inline constexpr int kFindMatchCase = 4;

inline constexpr std::size_t kNoTextLimit = SIZE_MAX;

enum class FindMode { kFindNext = 0, kReplace = 1, kReplaceAll = 2 };

struct FindReplaceResult {
  bool textChanged = false;  // put `text` into the box
  std::string text;          // the box's new text (only when textChanged)
  bool selectionChanged = false;
  std::size_t selectionStart = 0;  // where the box's selection goes (when selectionChanged)
  std::size_t selectionLength = 0;
  bool found = false;   // a match was selected: the box gets the focus
  bool beep = false;    // nothing was found
  std::string message;  // to be shown when not empty
};

// `selectionStart` is the start of the box's selection. Find next searches from one
// character after it, replace from it (so a match already selected is replaced first); a
// match is selected, and in kReplace then replaced, leaving the caret after the new text.
// Nothing found: a beep and the caret at the start. kReplaceAll replaces every occurrence
// and puts the whole new text into the box. A text that would grow beyond `maxTextBytes`
// (what the box can hold) is not written: the message says the file is too large.
FindReplaceResult FindReplaceText(std::string_view text, std::size_t selectionStart,
                                  std::string_view find, std::string_view replace, int flags,
                                  FindMode mode, std::size_t maxTextBytes = kNoTextLimit);

}  // namespace kavo
