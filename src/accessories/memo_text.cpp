/*
 * Converts memo text between its written form and the forms it takes in records, in the one-line
 * input box, on the wallpaper and in the tray menu. EncodeMemoText and DecodeMemoText swap "[",
 * "\", ">" and "|" with three-character tokens. MemoNameFor builds a name from a text's first code
 * points, and UniqueMemoName adds " (n)" until the name is free. MemoValue and ParseMemo join and
 * split a record value on ">", which encoded text never holds. WallText and ShownMemoMenu use only
 * memos that are shown and have text.
 */
#include "accessories/memo_text.h"

#include <algorithm>

#include "accessories/memo_layout.h"
#include "platform/utf8.h"
#include "storage/text.h"

namespace kavo::accessories {

namespace ml = memo_layout;

namespace {

// Returns null for any character that needs no token.
const ml::Token* TokenFor(char plain) {
  for (const ml::Token& token : ml::kTokens) {
    if (token.plain == plain) return &token;
  }
  return nullptr;
}

// Every token begins with "[", so callers only need to try this where a "[" stands.
const ml::Token* TokenAt(std::string_view stored) {
  for (const ml::Token& token : ml::kTokens) {
    if (stored.starts_with(token.stored)) return &token;
  }
  return nullptr;
}

// The first `count` code points of `text` (an invalid byte counts as one), and whether the
// text has at least that many.
std::string_view Head(std::string_view text, std::size_t count, bool& reached) {
  std::size_t pos = 0;
  std::size_t taken = 0;
  while (taken < count && pos < text.size()) {
    utf8::DecodeNext(text, pos);
    ++taken;
  }
  // This is true for a text of exactly `count` code points too. With count 25, a 25-character text
  // is cut-marked, while a 10-character text gives false and is returned whole.
  reached = taken == count;
  return text.substr(0, pos);
}

// CR LF, a lone CR and a lone LF each count as one line break.
std::string ReplaceLineBreaks(std::string_view text, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crLf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    // On CR LF the index moves to the LF, which then produces a single `with`. "a\r\nb" becomes "a
    // b", but "a\r\rb" becomes "a  b".
    if (crLf) ++i;
    if (text[i] == '\r' || text[i] == '\n') {
      out.append(with);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? a == b : text::EqualsIgnoreCase(a, b);
}

bool Taken(std::string_view name, const std::vector<std::string>& taken, bool caseSensitive) {
  return std::any_of(taken.begin(), taken.end(), [&](const std::string& other) {
    return SameName(name, other, caseSensitive);
  });
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    // Matches do not overlap because the search resumes after each one. "::::" is replaced twice,
    // and ":::" once plus a ":".
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// The pointers point into `memos` and are valid only while that vector is unchanged. Both callers
// use them at once.
std::vector<const Memo*> ShownWithText(const std::vector<Memo>& memos) {
  std::vector<const Memo*> shown;
  for (const Memo& memo : memos) {
    if (memo.shown && !memo.text.empty()) shown.push_back(&memo);
  }
  return shown;
}

}  // namespace

// A multi-byte UTF-8 character is made only of bytes of 0x80 and above, so none of its bytes can
// match the ASCII token characters. "a>b" becomes "a[)]b".
std::string EncodeMemoText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (const ml::Token* token = TokenFor(c)) {
      out.append(token->stored);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string DecodeMemoText(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  std::size_t i = 0;
  while (i < stored.size()) {
    // A "[" that starts no token is kept: records written before "[" had its own token.
    const ml::Token* token = stored[i] == '[' ? TokenAt(stored.substr(i)) : nullptr;
    if (token) {
      out.push_back(token->plain);
      // The whole token is consumed, so "[[])" decodes to "[)" and not to ">".
      i += ml::kTokenChars;
    } else {
      out.push_back(stored[i++]);
    }
  }
  return out;
}

std::string MemoInputText(std::string_view text) {
  return ReplaceLineBreaks(text, ml::kInputLineBreak);
}

std::string MemoFromInput(std::string_view answer) {
  // A text written with lone LFs comes back with CR LF, because both MemoInputText and this
  // function treat every line break alike.
  return ReplaceAll(answer, ml::kInputLineBreak, ml::kLineBreak);
}

std::string MemoNameFor(std::string_view text) {
  bool cut = false;
  std::string name(Head(text, ml::kNameChars, cut));
  // The cut mark is added before line breaks become blanks and before encoding. Encoding can
  // lengthen the name, for example ">" becomes three characters. "Line one\r\nline two" has 18
  // characters and becomes "Line one line two" without a mark.
  if (cut) name.append(ml::kCutMark);
  return EncodeMemoText(ReplaceLineBreaks(name, " "));
}

std::string MemoDisplayName(std::string_view name) { return DecodeMemoText(name); }

std::string UniqueMemoName(std::string_view base, const std::vector<std::string>& taken,
                           bool caseSensitive) {
  std::string name(base);
  // The base itself is tried first, and each candidate is built from the base. If "Note" and "Note
  // (1)" are taken, the result is "Note (2)".
  for (std::size_t n = 1; Taken(name, taken, caseSensitive); ++n) {
    name = std::string(base) + " (" + std::to_string(n) + ")";
  }
  return name;
}

std::string MemoValue(std::string_view text, bool shown, std::string_view dateTime) {
  std::string value = EncodeMemoText(text);
  value.push_back(ml::kFieldSeparator);
  value.append(shown ? ml::kShown : ml::kHidden);
  // With no time, the second ">" is left out as well. Hidden text "a>b" gives "a[)]b>hide", and
  // ParseMemo then leaves dateTime empty.
  if (!dateTime.empty()) value.append(1, ml::kFieldSeparator).append(dateTime);
  return value;
}

Memo ParseMemo(std::string_view name, std::string_view value) {
  Memo memo;
  // The name is kept in its stored, encoded form. MemoDisplayName decodes it for showing.
  memo.name = name;
  const std::size_t textEnd = value.find(ml::kFieldSeparator);
  memo.text = DecodeMemoText(value.substr(0, textEnd));
  if (textEnd == std::string_view::npos) return memo;  // no state: an old "Blank" record
  const std::string_view rest = value.substr(textEnd + 1);
  const std::size_t stateEnd = rest.find(ml::kFieldSeparator);
  // Only an exact "show" counts as shown. "hide", or any other state, leaves the memo hidden.
  memo.shown = rest.substr(0, stateEnd) == ml::kShown;
  // Everything after the second ">" is taken whole as the time.
  if (stateEnd != std::string_view::npos) memo.dateTime = rest.substr(stateEnd + 1);
  return memo;
}

std::string WallText(const std::vector<Memo>& memos) {
  std::string wall;
  for (const Memo* memo : ShownWithText(memos)) {
    // The separator line goes only between memos. Texts "A" and "B" give "A\r\n", then the
    // separator, "\r\n", "B\r\n".
    if (!wall.empty()) wall.append(ml::kWallSeparator).append(ml::kLineBreak);
    wall.append(ReplaceAll(memo->text, ml::kWallLineBreak, ml::kLineBreak)).append(ml::kLineBreak);
  }
  return wall;
}

std::string ShownMemoMenu(const std::vector<Memo>& memos) {
  std::string menu;
  for (const Memo* memo : ShownWithText(memos)) {
    // The stored name is used, so a "|" or ">" in the memo appears only as a token and cannot
    // break the entry.
    menu.append(memo->name).append(ml::kMenuTag).push_back(ml::kMenuEnd);
  }
  return menu;
}

}  // namespace kavo::accessories
