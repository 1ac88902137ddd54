// Turning the computer off through logind. Callers ask the person first, with a countdown
// they can cancel; nothing here asks.
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace kavo::platform {

std::vector<std::string> PowerOffCommand();

struct PowerOffOutcome {
  bool ok = false;
  std::string message;  // why not, for the person
};

PowerOffOutcome PowerOff(const ProgramRunner& run);

}  // namespace kavo::platform
