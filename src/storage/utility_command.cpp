/*
 * Keeps one process-wide table of command words and runs a word by name: the first call to
 * UtilityCommands fills the table with the library's own words, and UtilityCommand looks a word up
 * there and calls its handler.
 */
#include "storage/utility_command.h"

namespace kavo {

UtilityCommandTable& UtilityCommands() {
  // C++ initializes local statics only once, even when first calls race, so the built-in words are
  // registered exactly once before the first lookup can return.
  static UtilityCommandTable table;
  // Built once, before the first lookup; later registrations come from other parts.
  [[maybe_unused]] static const bool builtIn = [] {
    RegisterTimeWords(table);
    RegisterPathWords(table);
    RegisterDriveWords(table);
    RegisterProcessWords(table);
    RegisterItemWords(table);
    RegisterItemInfoWords(table);
    RegisterQuestionWords(table);
    RegisterFileOperationWords(table);
    return true;
  }();
  return table;
}

std::string UtilityCommand(UtilityContext& context, std::string_view word, std::string& a1,
                           std::string& a2, std::string& a3) {
  const UtilityHandler handler = UtilityCommands().Find(word);
  if (!handler) return {};
  return handler(context, a1, a2, a3);
}

}  // namespace kavo
