// What the window's Qt tests share: a start on the test drive D:, fixture files, the list's
// keys and an image of D:.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/platform_env.h"
#include "platform/progress.h"
#include "search/image_builder.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "storage/prompter.h"
#include "storage/utility_command.h"
#include "window/browser_window.h"

namespace kavo::testing_support {

// One test's program folder (KAVO_HOME) and drive D: (a fixed drive), each a fresh folder,
// gone again with the object.
struct HomeAndDriveD {
  HomeAndDriveD() : drives("D:=" + drive.path().toStdString() + ":HD") {
    qputenv("KAVO_HOME", home.path().toUtf8());
  }
  ~HomeAndDriveD() { qunsetenv("KAVO_HOME"); }
  HomeAndDriveD(const HomeAndDriveD&) = delete;
  HomeAndDriveD& operator=(const HomeAndDriveD&) = delete;

  bool Valid() const { return home.isValid() && drive.isValid(); }
  std::filesystem::path Root() const { return drive.path().toStdString(); }

  QTemporaryDir home;
  QTemporaryDir drive;
  platform::testing_env::ScopedDrives drives;
};

// The start values of a user "tester" whose profile lies on D:.
inline window::WindowStart TestWindowStart(EzIO* store, Prompter* prompter) {
  window::WindowStart start;
  start.store = store;
  start.prompter = prompter;
  start.values.ProfilePath = "D:\\home";
  start.values.DesktopName = "Desktop";
  start.values.DocsName = "Documents";
  start.values.MyComputerName = "My Computer";
  start.values.User = "tester";
  start.values.TmpPrefix = "D:\\tmp\\Q.";
  return start;
}

inline void WriteFile(const std::filesystem::path& path, std::size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// The item list's keys, top to bottom.
inline QStringList ItemKeys(const window::BrowserWindow& window) {
  QStringList keys;
  for (int row = 0; row < window.Items()->rowCount(); ++row) {
    keys << window.Items()->Item(row).key;
  }
  return keys;
}

// The settings of user "tester", saved, with D: alone searched: the host's root (C:) stays out
// of full scans.
inline std::unique_ptr<EzIO> StoreSearchingD(Prompter& prompter) {
  auto store = std::make_unique<EzIO>(prompter, "tester");
  store->SetStreamAs({}, kStreamCreate);
  search::StoreSearchPlaces(*store, {{"C:\\", true}, {"D:\\", false}});
  return store->SaveRecords() ? std::move(store) : nullptr;
}

// Builds the image of drive D:; the build's error when it was not made.
inline std::string BuildImageOfD(Prompter& prompter) {
  EzIO zio(prompter, "tester");
  UtilityContext context(prompter);
  Progress progress;
  const search::ImageBuildResult built = search::BuildImage(zio, context, "D:\\", {}, progress);
  if (built.outcome == search::ImageBuildOutcome::kDone) return {};
  return built.error.empty() ? std::string("the image of D: was not made") : built.error;
}

}  // namespace kavo::testing_support
