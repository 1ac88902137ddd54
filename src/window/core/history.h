// The back and forward lists of places the window has shown. Each entry is a place
// descriptor ("name>folder>opened path") or a stored search; the lists are nearest first and
// have no length limit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

class History {
 public:
  // Records the place being left in front of the back list. A descriptor of at most one
  // character describes no place and is not recorded.
  void Push(std::string descriptor);
  // A new place is opened: what lay ahead is gone.
  void CutForward();
  // Goes `steps` entries back or forward (1 = nearest) from the place `currentDescriptor`
  // describes. The entries passed over, then the current place, go in front of the other
  // list; the target leaves the pressed list and is returned. Nothing changes, and nothing is
  // returned, when the pressed list is shorter than `steps`.
  std::optional<std::string> Move(bool back, int steps, const std::string& currentDescriptor);

  const std::vector<std::string>& Back() const { return back_; }
  const std::vector<std::string>& Forward() const { return forward_; }
  std::string BackTooltip() const { return backTooltip_; }
  // The list as its button keeps it: every entry followed by "|".
  std::string Serialized(bool back) const;

 private:
  void SetBackTooltip(std::string_view descriptor);

  std::vector<std::string> back_;
  std::vector<std::string> forward_;
  std::string backTooltip_;
};

// The current place: its short display name (only the last "\" name of it is used), the
// listed folder, and the selected file or else the folder again.
std::string PlaceDescriptor(std::string_view shortName, std::string_view curPath,
                            std::string_view selPath, bool selectionIsFile);
// The current place in a search mode: the mode's own descriptor, its fourth ">" field naming
// the selected item when there is one.
std::string SearchDescriptor(std::string_view searchMode, std::string_view selectedKey);
// What opening a history entry opens: the third ">" field of a place, the whole entry of a
// stored search.
std::string EntryTarget(std::string_view entry);

}  // namespace kavo::window
