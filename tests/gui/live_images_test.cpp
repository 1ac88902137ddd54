// The window keeps the images of its local disks current: a disk with an image gets a watch,
// and a file made on it is found in the image soon after, without a refresh by hand.

#include "window/live_images.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "gui/window_fixture.h"
#include "search/image_lookup.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"

using kavo::testing_support::HomeAndDriveD;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;

namespace {

// Whether the image of D: lists a file of that name.
bool ImageHas(kavo::Prompter& prompter, const char* name) {
  kavo::EzIO image(prompter, "tester");
  if (image.SetStreamAs("Archives\\HD\\D")) return false;
  return kavo::search::Find(image, {}, name, {}).found;
}

}  // namespace

class LiveImagesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ADiskWithAnImageIsKeptCurrent();
  void NothingIsWatchedUnlessAsked();

 private:
  std::unique_ptr<BrowserWindow> Window(bool live) {
    kavo::window::WindowStart start =
        kavo::testing_support::TestWindowStart(store_.get(), prompter_.get());
    start.liveImages = live;
    return std::make_unique<BrowserWindow>(std::move(start));
  }

  std::unique_ptr<HomeAndDriveD> env_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<kavo::EzIO> store_;
};

void LiveImagesTest::init() {
  env_ = std::make_unique<HomeAndDriveD>();
  QVERIFY(env_->Valid());
  prompter_ = std::make_unique<ScriptedPrompter>();
  store_ = kavo::testing_support::StoreSearchingD(*prompter_);
  QVERIFY(store_ != nullptr);
  kavo::testing_support::WriteFile(env_->Root() / "docs" / "old.txt", 3);
  QCOMPARE(QString::fromStdString(kavo::testing_support::BuildImageOfD(*prompter_)), QString());
}

void LiveImagesTest::cleanup() {
  store_.reset();
  prompter_.reset();
  env_.reset();
}

void LiveImagesTest::ADiskWithAnImageIsKeptCurrent() {
  auto window = Window(true);
  QSignalSpy updated(window->Live(), &kavo::window::LiveImages::Updated);
  // The excluded C: is left alone; D: has an image and is watched.
  QTRY_COMPARE(window->Live()->Watched(), std::vector<std::string>({"D:\\"}));
  QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 1, 20000);  // the watch's own first image
  QVERIFY(updated.last().at(1).toBool());
  QVERIFY(ImageHas(*prompter_, "old.txt"));
  QVERIFY(!ImageHas(*prompter_, "fresh-report.txt"));

  kavo::testing_support::WriteFile(env_->Root() / "docs" / "deeper" / "fresh-report.txt", 5);
  QTRY_VERIFY_WITH_TIMEOUT(ImageHas(*prompter_, "fresh-report.txt"), 20000);
  QVERIFY(updated.last().at(1).toBool());

  // Closing stops the watches; nothing is written after it.
  window->Live()->StopAll();
  QVERIFY(window->Live()->Watched().empty());
  kavo::testing_support::WriteFile(env_->Root() / "docs" / "after-close.txt", 1);
  QTest::qWait(2500);
  QVERIFY(!ImageHas(*prompter_, "after-close.txt"));
}

void LiveImagesTest::NothingIsWatchedUnlessAsked() {
  auto window = Window(false);
  QTest::qWait(200);
  QVERIFY(window->Live()->Watched().empty());
}

QTEST_MAIN(LiveImagesTest)
#include "live_images_test.moc"
