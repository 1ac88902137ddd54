// Process words: priority and waiting without freezing the caller.
#include <chrono>
#include <functional>
#include <string>

#include "platform/process.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

void SleepFor(const UtilityContext& context, long long milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  static const std::function<bool()> kNeverStop = [] { return false; };
  platform::SleepYielding(std::chrono::milliseconds(milliseconds),
                          context.between ? context.between : kNeverStop);
}

}  // namespace

void RegisterProcessWords(UtilityCommandTable& table) {
  // Both numbers go to the platform as they are; it knows which classes it can honour.
  table.Register("pr", [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
    platform::SetPriority(SmallWholeNumber(a1), SmallWholeNumber(a2));
    return std::string();
  });
  table.Register("Sleep", [](UtilityContext& context, std::string& a1, std::string&, std::string&) {
    SleepFor(context, WholeNumber(a1));
    return std::string();
  });
}

}  // namespace kavo
