// Words that ask the person: a text in an input box, leave to overwrite an existing entry.
#include <optional>
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

constexpr std::string_view kParkedSuffix = ".temp";

// Moves the entry at `path` to path + ".temp". A file already parked there is left over from
// an earlier overwrite the person agreed to, so it goes; a folder there is never deleted
// here: the move then fails and says why.
std::string ParkExisting(std::string_view path) {
  const std::string parked = std::string(path) + std::string(kParkedSuffix);
  std::error_code ec;
  const std::optional<std::uint32_t> parkedAttributes = platform::Attributes(parked);
  if (parkedAttributes && (*parkedAttributes & platform::kAttrDirectory) == 0) {
    platform::RemoveFile(parked, ec);
  }
  // Attributes need no clearing first: a read-only entry can be renamed on our hosts.
  platform::RenameFile(path, parked, ec);
  return ErrorDescription(ec);
}

}  // namespace

std::string AskText(UtilityContext& context, std::string_view prompt, std::string_view title,
                    std::string_view initial, bool focusPreview) {
  const bool focus = focusPreview && context.focusPreview;
  if (focus) context.focusPreview();
  InputRequest request;
  request.prompt = prompt;
  request.title = title;
  request.initial = initial;
  std::optional<std::string> answer = context.prompter.Input(request);
  if (focus) context.focusPreview();
  return answer ? std::move(*answer) : std::string();
}

std::string MakeRoomFor(UtilityContext& context, std::string_view path, bool folder) {
  const std::optional<std::uint32_t> attributes = platform::Attributes(path);
  if (!attributes) return {};
  if (((*attributes & platform::kAttrDirectory) != 0) != folder) return {};  // other kind
  Message question;
  question.text =
      std::string("Do you want to overwrite the existing ") + (folder ? "folder?" : "file?");
  question.buttons = MsgButtons::kYesNo;
  if (context.prompter.Show(question) != MsgAnswer::kYes) return std::string(path);
  return ParkExisting(path);
}

void RegisterQuestionWords(UtilityCommandTable& table) {
  table.Register("ASK", [](UtilityContext& context, std::string& a1, std::string& a2,
                           std::string& a3) { return AskText(context, a1, a2, a3, true); });
  table.Register("ASK1", [](UtilityContext& context, std::string& a1, std::string& a2,
                            std::string& a3) { return AskText(context, a1, a2, a3, false); });
  table.Register("f1", [](UtilityContext& context, std::string& a1, std::string&, std::string&) {
    return MakeRoomFor(context, a1, false);
  });
  table.Register("f2", [](UtilityContext& context, std::string& a1, std::string&, std::string&) {
    return MakeRoomFor(context, a1, true);
  });
}

}  // namespace kavo
