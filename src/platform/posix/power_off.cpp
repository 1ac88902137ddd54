/*
 * Turns the computer off by running systemctl poweroff through the given ProgramRunner; a start
 * failure or a nonzero exit code becomes a false outcome with a message, success an empty one.
 */
#include "platform/power_off.h"

namespace kavo::platform {

std::vector<std::string> PowerOffCommand() { return {"systemctl", "poweroff"}; }

PowerOffOutcome PowerOff(const ProgramRunner& run) {
  const ProgramRun result = run(PowerOffCommand());
  if (!result.started) {
    return {false, "The computer could not be turned off: systemctl could not be started (" +
                       result.ec.message() + ")."};
  }
  if (result.exitCode != 0) {
    return {false,
            "The computer could not be turned off: systemctl poweroff was refused (exit "
            "code " +
                std::to_string(result.exitCode) + ")."};
  }
  return {true, {}};
}

}  // namespace kavo::platform
