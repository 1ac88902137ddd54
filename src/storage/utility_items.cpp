// Item list words: listing damaged items, deleting a listed file.
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "storage/gen_run.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

constexpr int kFileNotFound = 53;  // listed by the walk, yet it cannot be opened
constexpr std::size_t kIconKeyChars = 3;

// The last `chars` characters of `text` (all of it when shorter).
std::string LastChars(std::string_view text, std::size_t chars) {
  const std::size_t count = CharCount(text);
  return std::string(text.substr(PrefixBytes(text, count > chars ? count - chars : 0)));
}

}  // namespace

void ListDamagedItem(UtilityContext& context, std::string_view folder, std::string_view name,
                     int errorNumber) {
  if (!context.items) return;
  DamagedItem item;
  item.key = std::string(folder) + std::string(name);
  item.name = name;
  item.iconKey = LastChars(name, kIconKeyChars);
  item.folder = folder;
  item.description =
      errorNumber == kFileNotFound ? "Corrupted file" : ErrorDescription(errorNumber);
  context.items->AddDamagedItem(item);
  context.items->ShowCorruptCount(std::to_string(context.items->ItemCount()) +
                                  " Corrupt file(s) found");
}

std::string DeleteListedFile(UtilityContext& context, std::string_view path) {
  const std::string file = FixPath(path);
  // A read-only file can be deleted on our hosts, so its attributes need no change first.
  std::error_code ec;
  std::string result;
  if (!platform::RemoveFile(file, ec)) result = ErrorDescription(ec);
  if (context.items && !platform::Exists(file)) context.items->RemoveItem(path);
  return result;
}

void RegisterItemWords(UtilityCommandTable& table) {
  table.Register("zer",
                 [](UtilityContext& context, std::string& a1, std::string& a2, std::string& a3) {
                   ListDamagedItem(context, a1, a2, SmallWholeNumber(a3));
                   return std::string();
                 });
  table.Register("-FiL", [](UtilityContext& context, std::string& a1, std::string&, std::string&) {
    return DeleteListedFile(context, a1);
  });
}

}  // namespace kavo
