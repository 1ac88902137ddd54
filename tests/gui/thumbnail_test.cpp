// Thumbnails in the desktop's shared cache: the names and tags other programs expect, reuse,
// remaking after a change, thumbnails made elsewhere, unreadable pictures; and the Thumbnails
// view's pass in the window (pictures get them, things in sight first, Esc stops it).

#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "support/scripted_prompter.h"
#include "support/tree_files.h"
#include "ui/thumbnail_store.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"
#include "window/item_view.h"
#include "window/thumbnail_pass.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::ui::ThumbnailSize;
using kavo::ui::ThumbnailStore;
using kavo::window::BrowserWindow;
using kavo::window::ThumbnailPass;
namespace fs = std::filesystem;

namespace {

// Upper bound for every wait on a listing, a pass or a model change. Each wait returns as soon as
// its signal arrives, so the full time is only spent when a check is about to fail.
constexpr int kWaitMs = 20000;

// A photo-like JPEG of one colour.
void WritePicture(const QString& path, QColor colour, QSize size = {600, 400}) {
  // RGB32 has no alpha channel, so saving as JPEG keeps the single colour without any conversion
  // of transparency.
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  QVERIFY(picture.save(path, "jpg"));
}

// Sets both the access and the modification time to `seconds`. This lets the stored Thumb::MTime
// be compared with a known number, such as "1700000000".
void SetModified(const QString& path, time_t seconds) {
  const struct utimbuf times {seconds, seconds};
  QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
}

// The colour in the middle of an image, for "is this the picture we think it is".
QColor Middle(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Allows each channel to differ by up to 39, because JPEG compression and scaling shift colours
// slightly. For example, red (255,0,0) against a decoded (250,3,2) passes, while red against blue
// differs by 255 in two channels and fails.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// Gives an empty array when the file cannot be opened, so a `contains` check on it fails rather
// than reading nothing silently.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test gets fresh picture and cache folders from init. Replacing the unique_ptrs destroys the
// previous QTemporaryDir objects, which removes those folders with everything a test wrote.
class ThumbnailTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void NamesAreTheSharedCachesOnes_data();
  void NamesAreTheSharedCachesOnes();
  void MadeThumbnailIsTaggedAndFoundAgain();
  void ChangedPictureIsMadeAgain();
  void ThumbnailMadeElsewhereIsUsedAsItIs();
  void UnreadablePictureIsNotTriedAgainUntilItChanges();
  // The last three tests drive a whole window and its ThumbnailPass. The earlier ones call
  // ThumbnailStore directly.
  void PicturesOfTheThumbnailsViewGetTheirThumbnails();
  void ItemsInSightComeFirst();
  void EscStopsThePass();

 private:
  // Full path of `name` inside this test's pictures folder. The file does not have to exist yet.
  QString Picture(const char* name) const { return pictures_->filePath(QString::fromUtf8(name)); }

  // Source pictures are written here, never into the cache.
  std::unique_ptr<QTemporaryDir> pictures_;
  // Root given to every ThumbnailStore here. Tests look for normal/, large/ and the failure folder
  // directly under it.
  std::unique_ptr<QTemporaryDir> cache_;
};

// Fresh folders before every test, so no thumbnail or failure marker from an earlier test can be
// found again.
void ThumbnailTest::init() {
  pictures_ = std::make_unique<QTemporaryDir>();
  cache_ = std::make_unique<QTemporaryDir>();
  QVERIFY(pictures_->isValid() && cache_->isValid());
}

void ThumbnailTest::NamesAreTheSharedCachesOnes_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("uri");
  QTest::addColumn<QString>("name");
  // A fixed path, URI and name triple; here the name produced from the URI is compared exactly.
  QTest::newRow("the cache's own example")
      << "/home/jens/photos/me.png" << QByteArray("file:///home/jens/photos/me.png")
      << "c6ee772d9e49320e97ec29a7eb5b1697.png";
  // The blank, the é (as its two UTF-8 bytes), # and % must all be percent-encoded, while the
  // slashes stay as they are. No name is given, so this row checks the URI and the folder layout.
  QTest::newRow("blank, accent, hash and percent are encoded")
      << QString::fromUtf8("/p/a b\u00e9#1%.jpg") << QByteArray("file:///p/a%20b%C3%A9%231%25.jpg")
      << QString();
}

// UriOf turns the path into a URI, NameOf turns the URI into a file name, and PathOf joins the
// store root, the size's folder and that name. The PathOf checks run for every row.
void ThumbnailTest::NamesAreTheSharedCachesOnes() {
  QFETCH(QString, path);
  QFETCH(QByteArray, uri);
  QFETCH(QString, name);
  QCOMPARE(ThumbnailStore::UriOf(path), uri);
  if (!name.isEmpty()) QCOMPARE(ThumbnailStore::NameOf(uri), name);
  const ThumbnailStore store(cache_->path());
  // kNormal maps to normal/ and kLarge to large/, both directly under the root given to the
  // constructor.
  QCOMPARE(store.PathOf(ThumbnailSize::kNormal, uri),
           cache_->path() + "/normal/" + ThumbnailStore::NameOf(uri));
  QCOMPARE(store.PathOf(ThumbnailSize::kLarge, uri),
           cache_->path() + "/large/" + ThumbnailStore::NameOf(uri));
}

void ThumbnailTest::MadeThumbnailIsTaggedAndFoundAgain() {
  const QString photo = Picture("holiday photo.jpg");
  // 3000×2000 is larger than a normal thumbnail, so Get has to scale it down.
  WritePicture(photo, Qt::red, {3000, 2000});
  SetModified(photo, 1700000000);
  ThumbnailStore store(cache_->path());
  // Find only looks in the cache and makes nothing, so it is null before the first Get.
  QVERIFY(store.Find(photo, ThumbnailSize::kNormal).isNull());
  const QImage made = store.Get(photo, ThumbnailSize::kNormal);
  // Scaled to fit 128 on the long side with the aspect kept: 2000 × 128 / 3000 = 85.33, which
  // comes out as 85.
  QCOMPARE(made.size(), QSize(128, 85));
  QVERIFY(Near(Middle(made), Qt::red));

  // Where Get is expected to have written the thumbnail.
  const QString stored = store.PathOf(ThumbnailSize::kNormal, ThumbnailStore::UriOf(photo));
  const QImage read(stored, "png");
  // The URI tag must match UriOf byte for byte, MTime must be the decimal seconds set above, and
  // Size must be the picture's byte count.
  QCOMPARE(read.text("Thumb::URI").toUtf8(), ThumbnailStore::UriOf(photo));
  QCOMPARE(read.text("Thumb::MTime"), QStringLiteral("1700000000"));
  QCOMPARE(read.text("Thumb::Size"), QString::number(QFileInfo(photo).size()));
  // Plain tEXt chunks, which every reader of the cache understands.
  QVERIFY(FileBytes(stored).contains(QByteArray("tEXtThumb::URI\0file://", 22)));
  // stat has to succeed before its mode is read; only the permission bits are compared.
  struct stat facts {};
  QCOMPARE(stat(QFile::encodeName(stored).constData(), &facts), 0);
  QCOMPARE(facts.st_mode & 0777, 0600u);  // what a person looks at is theirs alone
  // normal/ has at least one entry, so Get created the folder and wrote into it.
  QVERIFY(fs::directory_iterator(fs::path(cache_->path().toStdString()) / "normal") !=
          fs::directory_iterator());

  // Found again as it is, not made again.
  struct stat before {};
  // Inode before the second Get. A thumbnail written again as a new file would have a different
  // inode, so an unchanged one shows the stored file was read, not replaced.
  QCOMPARE(stat(QFile::encodeName(stored).constData(), &before), 0);
  QVERIFY(Near(Middle(store.Get(photo, ThumbnailSize::kNormal)), Qt::red));
  struct stat after {};
  QCOMPARE(stat(QFile::encodeName(stored).constData(), &after), 0);
  QCOMPARE(after.st_ino, before.st_ino);
}

// A stored thumbnail belongs to one modification time. Once the picture and its time change, Find
// rejects it and Get makes a new one.
void ThumbnailTest::ChangedPictureIsMadeAgain() {
  const QString photo = Picture("a.png");
  ThumbnailStore store(cache_->path());
  QImage red(200, 100, QImage::Format_RGB32);
  red.fill(Qt::red);
  QVERIFY(red.save(photo, "png"));
  SetModified(photo, 1700000000);
  QVERIFY(Near(Middle(store.Get(photo, ThumbnailSize::kNormal)), Qt::red));

  QImage blue(200, 100, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QVERIFY(blue.save(photo, "png"));
  // 100 seconds later than the time recorded in the stored thumbnail, so its MTime tag no longer
  // matches.
  SetModified(photo, 1700000100);
  // The old file still exists, but Find returns null because its MTime does not match the picture.
  QVERIFY(store.Find(photo, ThumbnailSize::kNormal).isNull());
  QVERIFY(Near(Middle(store.Get(photo, ThumbnailSize::kNormal)), Qt::blue));
  // After Get made the blue thumbnail, Find returns that new one from the cache.
  QVERIFY(Near(Middle(store.Find(photo, ThumbnailSize::kNormal)), Qt::blue));
}

// A matching large thumbnail made by another program serves a normal request: Get returns it as it
// is and writes no normal one.
void ThumbnailTest::ThumbnailMadeElsewhereIsUsedAsItIs() {
  const QString photo = Picture("b.jpg");
  WritePicture(photo, Qt::blue);
  SetModified(photo, 1700000000);
  ThumbnailStore store(cache_->path());
  const QByteArray uri = ThumbnailStore::UriOf(photo);
  // Another program's large thumbnail, green, with the tags it must have (no Thumb::Size).
  QImage theirs(256, 170, QImage::Format_ARGB32);
  theirs.fill(Qt::green);
  // URI and MTime match the picture and Size is absent, so the store must accept a thumbnail
  // without a Size tag.
  theirs.setText("Thumb::URI", QString::fromUtf8(uri));
  theirs.setText("Thumb::MTime", "1700000000");
  // QImage::save does not create folders, so large/ is made first.
  QVERIFY(QDir().mkpath(cache_->path() + "/large"));
  QVERIFY(theirs.save(store.PathOf(ThumbnailSize::kLarge, uri), "png"));

  const QImage got = store.Get(photo, ThumbnailSize::kNormal);
  // Returned at its own 256×170 size, not scaled down to the normal size.
  QCOMPARE(got.size(), QSize(256, 170));
  QVERIFY(Near(Middle(got), Qt::green));
  // Using theirs wrote nothing under normal/.
  QVERIFY(!QFile::exists(store.PathOf(ThumbnailSize::kNormal, uri)));

  // Once the picture changes, theirs no longer serves.
  SetModified(photo, 1700000001);
  // With the new modification time the large thumbnail's MTime no longer matches, so Get makes one
  // from the blue picture itself.
  QVERIFY(Near(Middle(store.Get(photo, ThumbnailSize::kNormal)), Qt::blue));
}

// A picture that fails to load leaves a failure marker. FailedBefore stays true until the
// picture's modification time changes.
void ThumbnailTest::UnreadablePictureIsNotTriedAgainUntilItChanges() {
  const QString broken = Picture("broken.jpg");
  // Plain text under a .jpg name, so loading it as a picture fails.
  kavo::testing_support::WriteFile(broken.toStdString(), "not a picture at all");
  SetModified(broken, 1700000000);
  ThumbnailStore store(cache_->path());
  // No marker exists before the first attempt.
  QVERIFY(!store.FailedBefore(broken));
  // A failed load gives a null image, not an exception.
  QVERIFY(store.Get(broken, ThumbnailSize::kNormal).isNull());
  QVERIFY(store.FailedBefore(broken));
  // The failure is recorded as a file at FailPathOf for this picture's URI.
  QVERIFY(QFile::exists(store.FailPathOf(ThumbnailStore::UriOf(broken))));
  // Markers live in a folder of their own under fail/, not beside the thumbnails.
  QVERIFY(store.FailPathOf({}).contains("/fail/kavolane-1.025/"));
  // A failed picture leaves no normal thumbnail.
  QVERIFY(!QFile::exists(store.PathOf(ThumbnailSize::kNormal, ThumbnailStore::UriOf(broken))));

  WritePicture(broken, Qt::red);  // mended
  // A later modification time than the failed attempt, so FailedBefore reports false and Get tries
  // again.
  SetModified(broken, 1700000050);
  QVERIFY(!store.FailedBefore(broken));
  QVERIFY(Near(Middle(store.Get(broken, ThumbnailSize::kNormal)), Qt::red));
}

// Pictures of every type Qt reads get thumbnails; other files and folders keep their icons.
void ThumbnailTest::PicturesOfTheThumbnailsViewGetTheirThumbnails() {
  // The window opens place.Root() as D:\, so files written there appear under keys like
  // "D:\\red.jpg".
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  const QString d = QString::fromStdString(place.Root().string());
  // .jpg, .jpeg and .png cover two names of one format and a second format.
  WritePicture(d + "/red.jpg", Qt::red);
  WritePicture(d + "/green.jpeg", Qt::green);
  QImage blue(300, 200, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QVERIFY(blue.save(d + "/blue.png", "png"));
  // A non-picture file, which must keep its ordinary icon.
  kavo::testing_support::WriteFile((place.Root() / "notes.txt").string(), "text");
  QVERIFY(QDir().mkpath(d + "/sub.jpg"));  // a folder with a picture's name

  ScriptedPrompter prompter;
  auto window = kavo::testing_support::ShownTestWindow(prompter);
  QVERIFY(window);
  // The pass writes into this test's cache root, so nothing is written outside the temporary
  // folders.
  window->Thumbnails()->SetStore(std::make_shared<ThumbnailStore>(cache_->path()));
  QVERIFY(OpenAndWait(*window, "D:\\"));
  // Both spies exist before SetView, so signals emitted while switching views are not missed.
  QSignalSpy finished(window->Thumbnails(), &ThumbnailPass::Finished);
  QSignalSpy listed(window.get(), &BrowserWindow::ListingFinished);
  // Switching to Thumbnails lists the folder again, which is awaited through ListingFinished, and
  // starts a pass.
  window->SetView(kavo::window::kThumbnailsView);
  QVERIFY(listed.wait(kWaitMs));
  // Finished may already have fired during the listing wait; the count covers that case, and
  // otherwise the spy waits for it.
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  QVERIFY(!window->Thumbnails()->Running());

  kavo::window::FolderListModel& model = *window->Items();
  // Renders the row's decoration icon at 96×96 for colour checks. A key with no row gives a null
  // image.
  const auto iconOf = [&](const char* key) {
    const std::optional<int> row = model.RowOfKey(QString::fromUtf8(key));
    if (!row) return QImage();
    return model.data(model.index(*row, 0), Qt::DecorationRole)
        .value<QIcon>()
        .pixmap(96, 96)
        .toImage();
  };
  QVERIFY(Near(Middle(iconOf("D:\\red.jpg")), Qt::red));
  QVERIFY(Near(Middle(iconOf("D:\\green.jpeg")), Qt::green));
  QVERIFY(Near(Middle(iconOf("D:\\blue.png")), Qt::blue));
  const QImage text = iconOf("D:\\notes.txt");
  // notes.txt has an icon, and it is not a red thumbnail.
  QVERIFY(!text.isNull() && !Near(Middle(text), Qt::red));
  // Exactly three files: the folder sub.jpg and notes.txt got no thumbnail.
  QCOMPARE(QDir(cache_->path() + "/normal").entryList(QDir::Files).size(), 3);
  // The progress text is gone from the title once the pass has finished.
  QVERIFY(!window->windowTitle().contains("Generating thumbnails"));

  // The next listing takes them from the cache: no thumbnail is written again.
  const QString red = ThumbnailStore(cache_->path())
                          .PathOf(ThumbnailSize::kNormal, ThumbnailStore::UriOf(d + "/red.jpg"));
  struct stat before {};
  QCOMPARE(stat(QFile::encodeName(red).constData(), &before), 0);
  // Drops the earlier Finished so the wait counts only the pass that ListAgain starts.
  finished.clear();
  window->ListAgain();
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(Near(Middle(iconOf("D:\\red.jpg")), Qt::red));
  struct stat after {};
  QCOMPARE(stat(QFile::encodeName(red).constData(), &after), 0);
  // Same inode: the second listing read red.jpg's thumbnail from the cache.
  QCOMPARE(after.st_ino, before.st_ino);
}

// After scrolling to the end and starting again, the first dataChanged must name a row inside the
// viewport, while row 0 lies outside it.
void ThumbnailTest::ItemsInSightComeFirst() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  const QString d = QString::fromStdString(place.Root().string());
  // Eighty pictures, padded as p00 to p79 so they sort in order, enough for row 0 to leave the
  // viewport once scrolled to the bottom.
  for (int i = 0; i < 80; ++i) WritePicture(d + QString("/p%1.jpg").arg(i, 2, 10, QChar('0')), Qt::red, {64, 64});

  ScriptedPrompter prompter;
  auto window = kavo::testing_support::ShownTestWindow(prompter);
  QVERIFY(window);
  window->Thumbnails()->SetStore(std::make_shared<ThumbnailStore>(cache_->path()));
  // Thumbnails are set before opening, so the first listing's pass runs and is then awaited,
  // leaving nothing running before the restart.
  window->SetView(kavo::window::kThumbnailsView);
  QVERIFY(OpenAndWait(*window, "D:\\"));
  QSignalSpy finished(window->Thumbnails(), &ThumbnailPass::Finished);
  if (window->Thumbnails()->Running()) QVERIFY(finished.wait(kWaitMs));
  // Removing the normal thumbnails makes the restarted pass create every one again.
  QDir(cache_->path() + "/normal").removeRecursively();

  // Scrolled to the end, the pass starts over: the first picture to arrive is one in sight.
  kavo::window::FolderListModel& model = *window->Items();
  QAbstractItemView* view = window->ItemList()->Current();
  view->scrollToBottom();
  // The spy exists before Start, so the first update is caught.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  window->Thumbnails()->Start();
  QVERIFY(window->Thumbnails()->Running());
  QVERIFY(changed.wait(kWaitMs));
  // The first argument of the first dataChanged is the top-left index of that update.
  const QModelIndex first = changed.at(0).at(0).value<QModelIndex>();
  QVERIFY(view->visualRect(first).intersects(view->viewport()->rect()));
  QVERIFY(!view->visualRect(model.index(0, 0)).intersects(view->viewport()->rect()));
  // Lets a pass that is still running end before the window goes out of scope.
  if (window->Thumbnails()->Running()) QVERIFY(finished.wait(kWaitMs));
}

// Esc in the item view ends a running pass at once, changes the title, and no model update arrives
// afterwards.
void ThumbnailTest::EscStopsThePass() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  const QString d = QString::fromStdString(place.Root().string());
  // Sixty 1600×1200 pictures make the pass long enough to still be running when the listing ends.
  for (int i = 0; i < 60; ++i) WritePicture(d + QString("/p%1.jpg").arg(i), Qt::red, {1600, 1200});

  ScriptedPrompter prompter;
  auto window = kavo::testing_support::ShownTestWindow(prompter);
  QVERIFY(window);
  window->Thumbnails()->SetStore(std::make_shared<ThumbnailStore>(cache_->path()));
  window->SetView(kavo::window::kThumbnailsView);
  QSignalSpy listed(window.get(), &BrowserWindow::ListingFinished);
  // OpenFolder returns without waiting, and the spy made beforehand catches the end of the listing
  // while the pass can still be running.
  window->OpenFolder("D:\\");
  QVERIFY(listed.wait(kWaitMs));
  QVERIFY(window->Thumbnails()->Running());
  QVERIFY(window->windowTitle().contains("Generating thumbnails...(press Esc to abort)"));
  QAbstractItemView* view = window->ItemList()->Current();
  // The key goes to the view, which must have focus for the window to act on it.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  // Running is already false right after the key, without any turn of the event loop.
  QVERIFY(!window->Thumbnails()->Running());
  QVERIFY(window->windowTitle().contains("Thumbnails view aborted"));
  // Nothing arrives after the stop.
  QSignalSpy changed(window->Items(), &QAbstractItemModel::dataChanged);
  QTest::qWait(300);
  QCOMPARE(changed.count(), 0);
}

// QTEST_MAIN builds the application and runs each private slot, calling init before each one.
QTEST_MAIN(ThumbnailTest)
#include "thumbnail_test.moc"
