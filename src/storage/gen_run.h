// The object utility commands: normalising tree keys and paths, display names, tag splitting,
// the lock suffix, and an input box, asked for by a short command word. Other parts add
// their words ("F>", "F<") with GenRunCommands().Register.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "storage/utility_command.h"

namespace kavo {

// The command word is passed by reference because a handler may leave an answer in it.
using GenRunHandler = std::function<std::string(UtilityContext& context, std::string& word,
                                                std::string& a1, const std::string& a2)>;
using GenRunTable = WordTable<GenRunHandler>;

// The process-wide table, holding the words below from first use.
GenRunTable& GenRunCommands();

// Runs `word` ("Fix", "Sh", "Shrt", "TK", "K", "ASK", "reg", and whatever was registered).
// An unknown word returns "" and changes nothing.
std::string GenRun(UtilityContext& context, std::string& word, std::string& a1, std::string a2);

// The suffix that marks a locked folder.
inline constexpr std::string_view kLockSuffix = ".{21EC2020-3AEA-1069-A2DD-08002B30309D}";

// A tree key, tag or typed path as a file-system path: "\\" after a drive root collapses,
// the duplicate-key mark "/</" and everything after it goes, the text is cut at `cutMark`
// (when given), and one trailing "\" is removed ("C:\" -> "C:").
std::string FixPath(std::string_view path, std::string_view cutMark = {});
// The display name of a place: a drive's display text, the last name of the documents or
// desktop folder, else `fallback`, else the path itself.
std::string DisplayName(const DisplayPaths& paths, std::string_view path,
                        std::string_view fallback);
// Like DisplayName, but a path inside the documents or desktop folder is shown from that
// folder's own name on ("Documents\Letters\a.doc").
std::string ShortDisplayPath(const DisplayPaths& paths, std::string_view path,
                             std::string_view fallback);
// Splits an item tag at its first ">": `key` receives the text before it and the rest (with
// the ">") is returned. A tag without ">" leaves `key` alone and gives "".
std::string SplitTag(std::string_view tag, std::string& key);
// The name without the locked-folder suffix; unchanged unless it ends with the suffix.
std::string RemoveLockSuffix(std::string_view name);

}  // namespace kavo
