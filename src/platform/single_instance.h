// One running program per user: a second plain start hands its argument over and ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform {

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;

  // Claims the instance named `name` for this user; nothing when another process holds it
  // (ec clear) or on failure (ec set). The claim ends with the object or the process.
  static std::unique_ptr<SingleInstance> Claim(std::string_view name, std::error_code& ec);

  // Hands `argument` to the process holding the instance; true when it was delivered.
  static bool SendToRunning(std::string_view name, std::string_view argument);

  // Arguments handed over by later starts arrive on a listener thread.
  virtual void OnMessage(std::function<void(std::string)> handler) = 0;
};

}  // namespace kavo::platform
