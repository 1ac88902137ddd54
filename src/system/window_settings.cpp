/*
 * Reads the window's settings from the default record set and writes them back, driven by two
 * tables that pair each stored key with a WindowSettings member. A key that is absent or does not
 * parse leaves the member's default, because lookups fall back to a text no parser accepts.
 * Writing skips keys that other code owns, and keys that apply only in the normal window state
 * when the window is not in it.
 */
#include "system/window_settings.h"

#include <array>
#include <charconv>
#include <optional>

namespace kavo::startup {
namespace {

constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";
constexpr std::string_view kMissing = "\x01";  // no stored value can hold this

struct FlagKey {
  std::string_view key;
  bool WindowSettings::*field;
  // False only for "ms", which WriteStatusBarOption stores whenever the option changes.
  bool writtenAtShutdown;
};
constexpr std::array<FlagKey, 8> kFlagKeys{{
    {"hf", &WindowSettings::hiddenFiles, true},
    {"mx", &WindowSettings::autoSynch, true},
    {"mf", &WindowSettings::pathColumn, true},
    {"mz", &WindowSettings::zipSearch, true},
    {"ms", &WindowSettings::statusBar, false},
    {"ty", &WindowSettings::startupPathSet, true},
    {"ru", &WindowSettings::runAtStartup, true},
    {"alls", &WindowSettings::searchSelectedOnly, true},
}};

struct NumberKey {
  std::string_view key;
  int WindowSettings::*field;
};
// Read at start; "L", "T", "W", "H" are written only in the normal state.
constexpr std::array<NumberKey, 9> kNumberKeys{{
    {"pm", &WindowSettings::leftPanel},
    {"Cl0", &WindowSettings::foreColor},
    {"Cl10", &WindowSettings::backColor},
    {"L", &WindowSettings::left},
    {"T", &WindowSettings::top},
    {"W", &WindowSettings::width},
    {"H", &WindowSettings::height},
    {"lv", &WindowSettings::view},
    {"p1", &WindowSettings::firstSplitter},
}};
constexpr std::array<std::string_view, 4> kPlacementKeys{"L", "T", "W", "H"};

std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a decimal int: "", "12px" and "1.5" are rejected.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
  // Case matters: "true" is not a flag.
  if (text == kTrue) return true;
  if (text == kFalse) return false;
  return std::nullopt;
}

std::string_view FlagText(bool value) { return value ? kTrue : kFalse; }

bool IsPlacementKey(std::string_view key) {
  for (std::string_view placement : kPlacementKeys) {
    if (key == placement) return true;
  }
  return false;
}

}  // namespace

// Undoes SetStartupPath's '|' to '<' swap.
std::string StartPathFromStored(std::string_view stored) {
  std::string path(stored);
  for (char& c : path) {
    if (c == '<') c = '|';
  }
  return path;
}

std::string StartPlace(std::string_view startArg, const WindowSettings& settings) {
  return startArg.empty() ? settings.startPath : std::string(startArg);
}

WindowSettings ReadWindowSettings(EzIO& store, std::string_view myComputerName) {
  store.SetStreamAs({}, kStreamCreate);
  WindowSettings settings;
  // Without a stored start path, the window starts at My Computer's name.
  settings.startPath = StartPathFromStored(store.GetValue("S@", myComputerName));
  settings.wallpaper = store.GetValue("WP", "");
  settings.font = store.GetValue("fn", "");
  settings.firstUse = store.GetValue("FirstUse06", "");
  for (const FlagKey& flag : kFlagKeys) {
    if (auto value = ParseFlag(store.GetValue(flag.key, kMissing))) settings.*flag.field = *value;
  }
  for (const NumberKey& number : kNumberKeys) {
    if (auto value = ParseNumber(store.GetValue(number.key, kMissing))) {
      settings.*number.field = *value;
    }
  }
  // Placed only when both width and height parse; left and top alone do not count.
  settings.placed = ParseNumber(store.GetValue("W", kMissing)).has_value() &&
                    ParseNumber(store.GetValue("H", kMissing)).has_value();
  return settings;
}

void WriteWindowSettings(EzIO& store, const WindowSettings& settings, bool normalState) {
  store.SetStreamAs({}, kStreamCreate);
  for (const NumberKey& number : kNumberKeys) {
    // The colours are written by WriteAppearance, and "p1" is written below after the closed
    // check.
    const bool readOnly = number.key == "Cl0" || number.key == "Cl10" || number.key == "p1";
    if (readOnly || (IsPlacementKey(number.key) && !normalState)) continue;
    store.Record(number.key, std::to_string(settings.*number.field));
  }
  // Like the placement, "mh" is saved only in the normal state.
  if (normalState) store.Record("mh", FlagText(settings.hoverSelect));
  for (const FlagKey& flag : kFlagKeys) {
    if (flag.writtenAtShutdown) store.Record(flag.key, FlagText(settings.*flag.field));
  }
  // A splitter at or below kSplitterClosedLimit is stored as kStoredSplitterClosed.
  const int splitter = settings.firstSplitter > kSplitterClosedLimit ? settings.firstSplitter
                                                                     : kStoredSplitterClosed;
  store.Record("p1", std::to_string(splitter));
  // Neither writer here calls SaveRecords.
  store.Record("br", std::to_string(settings.foldersFrame));
}

void WriteStatusBarOption(EzIO& store, bool shown) {
  store.SetStreamAs({}, kStreamCreate);
  store.Record("ms", FlagText(shown));
}

}  // namespace kavo::startup
