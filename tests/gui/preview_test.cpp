// The preview panel: each kind of file gets its page, a picture zooms and rotates, text of
// any bytes is shown without harm and saved back exactly, a large file shows its first part
// and cannot be saved, an entry of a disk image shows what the image keeps, and the window's
// selection drives the panel.

#include <QAudioOutput>
#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "accessories/memo_store.h"
#include "search/entry_comments.h"
#include "window/accessories_timer.h"
#include "window/accessories_window.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"
#include "window/core/preview_text.h"
#include "window/folder_list_model.h"
#include "window/item_view.h"
#include "window/preview_media.h"
#include "window/preview_panel.h"
#include "window/preview_picture.h"
#include "window/preview_web.h"

using kavo::MsgAnswer;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::PictureView;
using kavo::window::PreviewKind;
using kavo::window::PreviewPanel;
using kavo::window::PreviewRequest;
using namespace std::string_literals;

namespace {

// Upper bound in milliseconds for every wait on loading, playback or a preview change.
constexpr int kWaitMs = 20000;

// Opened in binary mode so "\r\n" is written as it is. The whole std::string is written, embedded
// NULs included.
void WriteBytes(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// Gives an empty string when the file cannot be opened, so a missing file compares as empty.
std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// A second of silence as a WAV file.
std::string WavBytes(std::uint32_t seconds = 1) {
  // Builds a 16-bit mono PCM file at 8000 samples a second, so the data is samples*2 bytes. One
  // second gives 16000 data bytes and a RIFF size of 36 + 16000 = 16036.
  const std::uint32_t rate = 8000, samples = 8000 * seconds;
  std::string wav = "RIFF";
  // Writes a value little-endian, lowest byte first, as WAV headers need.
  const auto put32 = [&wav](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto put16 = [&wav](std::uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xFF));
    wav.push_back(static_cast<char>(v >> 8));
  };
  put32(36 + samples * 2);
  wav += "WAVEfmt ";
  // The fmt chunk is 16 bytes long: format 1 (PCM), 1 channel, the rate, a byte rate of rate*2, a
  // block size of 2 and 16 bits per sample.
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  wav += "data";
  put32(samples * 2);
  // All-zero samples, which is silence.
  wav.append(samples * 2, '\0');
  return wav;
}

}  // namespace

// Each slot gets a fresh panel from init. The temporary folder is a member, so files written by
// earlier slots stay there for the whole run.
class PreviewTest : public QObject {
  Q_OBJECT

 public:
  // QTEST_MAIN calls initMain before it creates the application object, which is where web engine
  // setup has to run.
  static void initMain() { kavo::window::PrepareWebEngine(); }

 private slots:
  void init();
  void EachKindGetsItsPage();
  void PictureZoomsAndRotates();
  void AnyBytesShowSafelyAndSaveBackExactly();
  void BytesThatAreNotTextAreNotSaved();
  void LargeFileShowsItsFirstPartOnly();
  void WrapAndFindWorkOnTheText();
  void StoredEntryShowsWhatTheImageKeeps();
  void WindowSelectionDrivesThePreview();
  void MemoShowsItsWholeText();
  void ChangedFileIsOfferedAgainOnce();
  void FadeOutLowersTheVolumeThenStops();

 private:
  // Shows `request` and waits until the panel has drawn it.
  bool ShowAndWait(const PreviewRequest& request);
  // Host path of a file in the temporary folder.
  QString File(const QString& name) const { return dir_.filePath(name); }
  PreviewRequest Request(const QString& name) const {
    PreviewRequest request;
    request.path = "D:\\" + name;
    request.hostPath = File(name);
    return request;
  }

  QTemporaryDir dir_;
  ScriptedPrompter ask_;
  std::unique_ptr<PreviewPanel> panel_;
};

// The prompter is reset before the panel is built on it, so questions and queued answers never
// carry over between slots.
void PreviewTest::init() {
  ask_ = ScriptedPrompter();
  panel_ = std::make_unique<PreviewPanel>(ask_);
  panel_->resize(400, 300);
  panel_->show();
}

// The spy is made before Show, so a Settled emitted during Show itself is counted. A settle that
// still leaves "Loading..." in the text box is treated as a step in between: the spy is cleared
// and waited on again. The result is false if a wait times out.
bool PreviewTest::ShowAndWait(const PreviewRequest& request) {
  QSignalSpy settled(panel_.get(), &PreviewPanel::Settled);
  panel_->Show(request, true);
  while (settled.count() > 0 && panel_->TextBox()->toPlainText() == "Loading...") {
    settled.clear();
    if (!settled.wait(kWaitMs)) return false;
  }
  return settled.count() > 0 || settled.wait(kWaitMs);
}

// Writes one file of each kind, then checks the page shown, the reported kind and the toolbar
// actions, in order, for each.
void PreviewTest::EachKindGetsItsPage() {
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QVERIFY(picture.save(File("photo.jpg")));
  QVERIFY(picture.save(File("shot.png")));
  WriteBytes(File("notes.txt"), "plain words\n");
  WriteBytes(File("page.html"), "<html><body><p>Hello page</p></body></html>");
  WriteBytes(File("song.wav"), WavBytes());
  WriteBytes(File("report.docx"), "PK\x03\x04 not really");
  WriteBytes(File("tool.exe"), "MZ\x90\0");
  // The s suffix keeps the embedded NUL and the byte after it in the string.
  WriteBytes(File("blob.bin"), "\x01\x02\0\x03"s);
  {
    QPdfWriter pdf(File("doc.pdf"));
    QPainter painter(&pdf);
    painter.drawText(100, 100, "A document");
  }
  struct Case {
    const char* name;
    PreviewKind kind;
    const char* page;
    QStringList buttons;
  };
  // The page name and button names are object names. An empty list means the page has no toolbar
  // actions.
  const Case cases[] = {
      {"photo.jpg", PreviewKind::kPicture, "previewPicture", {"preview_rl", "preview_rr", "preview_sp"}},
      {"shot.png", PreviewKind::kPicture, "previewPicture", {"preview_rl", "preview_rr", "preview_sp"}},
      {"notes.txt", PreviewKind::kText, "previewText", {"preview_w", "preview_f", "preview_fs"}},
      {"blob.bin", PreviewKind::kByteText, "previewText", {"preview_w", "preview_f", "preview_fs"}},
      {"tool.exe", PreviewKind::kEmptyText, "previewText", {"preview_w", "preview_f", "preview_fs"}},
      {"page.html", PreviewKind::kWeb, "previewWeb", {"preview_bk", "preview_fw"}},
      {"doc.pdf", PreviewKind::kPdf, "previewPdf", {}},
      {"song.wav", PreviewKind::kAudio, "previewMedia", {"preview_o", "preview_z", "preview_x"}},
      {"report.docx", PreviewKind::kInfo, "previewInfo", {}},
  };
  // The files are shown one after another on the same panel, so each case also checks that
  // switching kinds replaces the toolbar.
  for (const Case& c : cases) {
    QVERIFY2(ShowAndWait(Request(c.name)), c.name);
    QCOMPARE(panel_->Kind(), c.kind);
    QCOMPARE(panel_->Current()->objectName(), QString(c.page));
    QStringList buttons;
    for (QAction* action : panel_->Toolbar()->actions()) buttons << action->objectName();
    QCOMPARE(buttons, c.buttons);
  }
  // A program is never opened: its page is empty.
  QVERIFY(ShowAndWait(Request("tool.exe")));
  QCOMPARE(panel_->TextBox()->toPlainText(), QString());
  // The sound joined the playlist; the document card names the file.
  QCOMPARE(panel_->Media()->Playlist()->topLevelItemCount(), 1);
  QVERIFY(ShowAndWait(Request("report.docx")));
  QVERIFY(panel_->InfoCard()->findChild<QLabel*>("previewInfoText")->text().startsWith("report.docx"));
  // A folder shows nothing; a missing picture says why in the caption.
  PreviewRequest folder = Request("");
  folder.folder = true;
  QVERIFY(ShowAndWait(folder));
  QCOMPARE(panel_->Kind(), PreviewKind::kNone);
  // The spy starts just before the missing picture, and the note's second argument must say
  // something.
  QSignalSpy notes(panel_.get(), &PreviewPanel::CaptionNote);
  QVERIFY(ShowAndWait(Request("gone.jpg")));
  QVERIFY(!notes.isEmpty());
  QVERIFY(!notes.last().at(1).toString().isEmpty());
}

void PreviewTest::PictureZoomsAndRotates() {
  // Left half red, right half blue.
  QImage picture(800, 400, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  QPainter(&picture).fillRect(0, 0, 400, 400, Qt::red);
  QVERIFY(picture.save(File("half.png")));
  // A 40×20 picture is smaller than the 400×300 panel.
  QImage(40, 20, QImage::Format_RGB32).save(File("small.png"));
  QVERIFY(ShowAndWait(Request("small.png")));
  PictureView* view = panel_->Picture();
  // Smaller than the panel: shown at its own size in the middle.
  view->repaint();
  QCOMPARE(view->Zoom().Zoom(), -1.0);
  QVERIFY(ShowAndWait(Request("half.png")));
  // The picture keeps its full 800×400 size. Only the view fits it.
  QCOMPARE(view->Picture().size(), QSize(800, 400));
  view->repaint();
  QVERIFY(view->Zoom().Fitted());
  QCOMPARE(view->Zoom().Zoom(), -0.5);
  // A click on the red half zooms in there: red fills the middle.
  view->ClickAt({view->width() / 2 - 100, view->height() / 2}, true);
  QCOMPARE(view->Zoom().Zoom(), 0.8);
  const QImage shown = view->WindowImage();
  QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  // A 36-megapixel picture needs more than the 128 MB Qt's readers allow by default.
  QImage large(6000, 6000, QImage::Format_RGB32);
  large.fill(Qt::green);
  QVERIFY(large.save(File("large.png")));
  // Releases the large picture's memory before the panel loads its own copy.
  large = QImage();
  QVERIFY(ShowAndWait(Request("large.png")));
  QCOMPARE(view->Picture().size(), QSize(6000, 6000));
  QVERIFY(ShowAndWait(Request("half.png")));
  // Zoomed in again before rotating, so the check below shows that rotating brings back the fitted
  // view.
  view->ClickAt({view->width() / 2 - 100, view->height() / 2}, true);
  // A quarter turn clockwise: 400×800, red on top, shown fitted again.
  QVERIFY(panel_->Command("rr"));
  QCOMPARE(view->Picture().size(), QSize(400, 800));
  // Clockwise, the left (red) half becomes the top: (200, 100) is red and (200, 700) is blue.
  QCOMPARE(QColor(view->Picture().pixel(200, 100)), QColor(Qt::red));
  QCOMPARE(QColor(view->Picture().pixel(200, 700)), QColor(Qt::blue));
  QVERIFY(view->Zoom().Fitted());
  // An angle asked for: 180 degrees anti-clockwise puts red at the bottom.
  ask_.inputs.push_back("180");
  QVERIFY(panel_->Command("rla"));
  QCOMPARE(ask_.asked.back().prompt, "Please enter the rotation angle in degrees");
  QCOMPARE(ask_.asked.back().title, "Rotate Picture");
  QCOMPARE(QColor(view->Picture().pixel(200, 700)), QColor(Qt::red));
  // Zooming in far enough is refused with its message.
  for (int i = 0; i < 40 && ask_.shown.empty(); ++i) view->ClickAt({200, 150}, true);
  QVERIFY(!ask_.shown.empty());
  QCOMPARE(ask_.shown.back().text, "Come on...you've reached the zoom limit!");
}

void PreviewTest::AnyBytesShowSafelyAndSaveBackExactly() {
  // Mixes a NUL, a control byte, an escape sequence, a UTF-8 middle dot, CRLF, a euro sign and a
  // trailing NUL, so the round trip covers bytes that are text and bytes that are not.
  const std::string bytes = "head\0\x01\x1b[31m\xC2\xB7 tail\r\n\xE2\x82\xAC\0"s;
  WriteBytes(File("mixed.xyz"), bytes);
  QVERIFY(ShowAndWait(Request("mixed.xyz")));
  QCOMPARE(panel_->Kind(), PreviewKind::kByteText);
  const QString text = panel_->TextBox()->toPlainText();
  // The expected text shows the NUL turned into a visible mark and the real middle dot shown
  // escaped, which is what lets saving give back every byte.
  QVERIFY2(text.startsWith(QString::fromUtf8("head\xC2\xB7\x01\x1b[31m(b!d) tail")), qPrintable(text));
  QVERIFY(panel_->TextSavable());
  // The confirmation answer is queued before the save command asks for it.
  ask_.answers.push_back(MsgAnswer::kYes);
  QVERIFY(panel_->Command("fs"));
  QCOMPARE(ask_.shown.back().text, "Are you sure you want to save this file?");
  QCOMPARE(ask_.shown.back().title, "Save to mixed.xyz");
  // Saving an unchanged view writes back exactly the bytes that were read.
  QCOMPARE(ReadBytes(File("mixed.xyz")), bytes);
  // An edit is saved, with the marks turned back into bytes.
  panel_->TextBox()->moveCursor(QTextCursor::Start);
  panel_->TextBox()->insertPlainText("new ");
  ask_.answers.push_back(MsgAnswer::kYes);
  QVERIFY(panel_->Command("fs"));
  QCOMPARE(ReadBytes(File("mixed.xyz")), "new " + bytes);
  // No: nothing is written.
  ask_.answers.push_back(MsgAnswer::kNo);
  panel_->TextBox()->insertPlainText("more ");
  QVERIFY(panel_->Command("fs"));
  QCOMPARE(ReadBytes(File("mixed.xyz")), "new " + bytes);
}

void PreviewTest::BytesThatAreNotTextAreNotSaved() {
  // All 256 byte values, so the file is not valid UTF-8.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Bytes that are no UTF-8, and line ends a text box cannot give back.
  const std::pair<const char*, std::string> cases[] = {
      {"all.bin", all}, {"mixed.txt", "dos\r\nunix\n"}, {"old.txt", "mac\rline"}};
  // Each file is edited and a save is asked for. The panel refuses with a "cannot be saved"
  // message, and the file keeps its bytes.
  for (const auto& [name, bytes] : cases) {
    WriteBytes(File(name), bytes);
    QVERIFY(ShowAndWait(Request(name)));
    QVERIFY2(!panel_->TextSavable(), name);
    panel_->TextBox()->insertPlainText("x");
    QVERIFY(panel_->Command("fs"));
    QVERIFY(ask_.shown.back().text.find("cannot be saved") != std::string::npos);
    QCOMPARE(ReadBytes(File(name)), bytes);
  }
  QVERIFY(ShowAndWait(Request("all.bin")));
  // Bytes that are not valid UTF-8 show up as U+FFFD in the text box.
  QVERIFY(panel_->TextBox()->toPlainText().contains(QChar(0xFFFD)));
}

void PreviewTest::LargeFileShowsItsFirstPartOnly() {
  // Five times the preview limit, so only a fifth is loaded, which matches the "20%" in the
  // messages below.
  const std::uint64_t size = 5 * kavo::window::kPreviewTextBytes;
  WriteBytes(File("big.log"), std::string(size, 'a'));
  QSignalSpy notes(panel_.get(), &PreviewPanel::CaptionNote);
  QVERIFY(ShowAndWait(Request("big.log")));
  const QString text = panel_->TextBox()->toPlainText();
  // The shown text is under half the file, which shows it was cut.
  QVERIFY(text.size() < static_cast<int>(size / 2));
  QVERIFY(text.endsWith("<File loading time was exceeded. Only 20% of the file was loaded.>"));
  bool noted = false;
  // Any of the caption notes may carry the "Only 20% Loaded" text.
  for (const QList<QVariant>& note : notes) noted |= note.at(1).toString() == "Only 20% Loaded";
  QVERIFY(noted);
  QVERIFY(panel_->Command("fs"));
  QCOMPARE(ask_.shown.back().text, "This file is not fully loaded and therefore cannot be saved.");
  // The refused save leaves the file at its full size.
  QCOMPARE(std::filesystem::file_size(File("big.log").toStdString()), size);
}

void PreviewTest::WrapAndFindWorkOnTheText() {
  WriteBytes(File("long.txt"), std::string(40000, 'w'));
  QVERIFY(ShowAndWait(Request("long.txt")));
  // A long text starts without wrapping.
  QCOMPARE(panel_->TextBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Wrapping a long text asks first; Cancel leaves the view empty.
  ask_.answers.push_back(MsgAnswer::kCancel);
  QSignalSpy settled(panel_.get(), &PreviewPanel::Settled);
  QVERIFY(panel_->Command("w"));
  // The question comes later, so the count is polled.
  QTRY_VERIFY_WITH_TIMEOUT(ask_.shown.size() == 1, kWaitMs);
  QCOMPARE(ask_.shown.back().text,
           "With word wrap activated the loading might considerably slow down. Do you want to "
           "proceed?");
  QTRY_COMPARE_WITH_TIMEOUT(panel_->TextBox()->toPlainText(), QString(), kWaitMs);
  ask_.answers.push_back(MsgAnswer::kOk);
  // The first "w" turns wrapping off without asking. The second asks again, and the queued OK lets
  // it load.
  QVERIFY(panel_->Command("w") && panel_->Command("w"));  // off, then on again: asked, OK
  QTRY_COMPARE_WITH_TIMEOUT(panel_->TextBox()->toPlainText().size(), 40000, kWaitMs);
  QCOMPARE(panel_->TextBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QVERIFY(panel_->Command("f"));
  QVERIFY(panel_->Command("r"));
}

void PreviewTest::StoredEntryShowsWhatTheImageKeeps() {
  // Sets up a home and a D: drive, builds an image of D, then stores a comment on one entry of
  // that image.
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  kavo::testing_support::WriteFile(place.Root() / "docs" / "c.txt", 12);
  QVERIFY(kavo::testing_support::BuildImageOfD(ask_).empty());
  const std::string entry = "Archives\\HD\\D:\\docs\\c.txt";
  std::string error;
  QVERIFY2(kavo::search::WriteEntryComment(ask_, entry, "kept with the image", error),
           error.c_str());
  ScriptedPrompter windowAsk;
  auto window = kavo::testing_support::ShownTestWindow(windowAsk);
  QVERIFY(window);
  QVERIFY(kavo::testing_support::OpenAndWait(*window, "Archives\\HD\\D:\\docs"));
  // The preview is opened before the entry is selected. The stored entry shows the comment kept
  // with the image, not the file on disk.
  window->TogglePreview();
  QVERIFY(window->PreviewOpen());
  QSignalSpy settled(window->PreviewPane(), &PreviewPanel::Settled);
  window->ItemList()->SelectKey(QString::fromStdString(entry), true);
  QTRY_COMPARE_WITH_TIMEOUT(window->PreviewPane()->Kind(), PreviewKind::kStored, kWaitMs);
  QCOMPARE(window->PreviewPane()->TextBox()->toPlainText(), "kept with the image");
}

void PreviewTest::WindowSelectionDrivesThePreview() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  std::ofstream(place.Root() / "a.txt") << "first file";
  std::ofstream(place.Root() / "b.txt") << "second file";
  ScriptedPrompter windowAsk;
  auto window = kavo::testing_support::ShownTestWindow(windowAsk);
  QVERIFY(window);
  QVERIFY(kavo::testing_support::OpenAndWait(*window, "D:\\"));
  window->ItemList()->SelectKey("D:\\a.txt", true);
  // Gives a closed preview a short time, which it should not use, to start showing the selection.
  QTest::qWait(50);
  // Closed: nothing is previewed.
  QCOMPARE(window->PreviewPane()->Kind(), PreviewKind::kNone);
  window->TogglePreview();
  QTRY_COMPARE_WITH_TIMEOUT(window->PreviewPane()->TextBox()->toPlainText(), "first file", kWaitMs);
  // Ctrl+Down in the panel moves to the next item, and the preview follows.
  QTest::keyClick(window->PreviewPane()->TextBox(), Qt::Key_Down, Qt::ControlModifier);
  QTRY_COMPARE_WITH_TIMEOUT(window->PreviewPane()->TextBox()->toPlainText(), "second file",
                            kWaitMs);
  window->TogglePreview();
  QCOMPARE(window->PreviewPane()->Kind(), PreviewKind::kNone);
}

void PreviewTest::MemoShowsItsWholeText() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  // A store searching D is needed so the window has lists, including the memos that "WL" opens.
  auto store = kavo::testing_support::StoreSearchingD(ask_);
  QVERIFY(store);
  ScriptedPrompter windowAsk;
  auto window = std::make_unique<kavo::window::BrowserWindow>(
      kavo::testing_support::TestWindowStart(store.get(), &windowAsk));
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  const std::string text = "Buy:\r\n- milk \\ bread | eggs > 2\r\nthen call";
  kavo::EzIO* memos = window->Lists()->Memos();
  QVERIFY(memos != nullptr);
  kavo::accessories::AddMemo(*memos, text, "2026-12-01 10:00:00");
  window->OpenFolder("WL");
  QCOMPARE(window->Items()->rowCount(), 1);
  window->TogglePreview();
  window->ItemList()->SelectKey(window->Items()->Item(0).key, true);
  QTRY_COMPARE_WITH_TIMEOUT(window->PreviewPane()->Kind(), PreviewKind::kMemo, kWaitMs);
  // The panel shows CRLF as "\n".
  QCOMPARE(window->PreviewPane()->TextBox()->toPlainText(),
           QString::fromStdString(text).replace("\r\n", "\n"));

  // Edited in the panel and saved: the memo store takes it, with its own line ends; No keeps
  // the memo as it was.
  QPlainTextEdit* box = window->PreviewPane()->TextBox();
  QVERIFY(!box->isReadOnly());
  box->moveCursor(QTextCursor::End);
  box->insertPlainText("\nand post");
  // The No answer is set before the save, and the stored memo stays as it was.
  windowAsk.answers = {MsgAnswer::kNo};
  QVERIFY(window->PreviewPane()->Command("fs"));
  QCOMPARE(kavo::accessories::ListMemos(*memos).at(0).text, text);
  windowAsk.answers = {MsgAnswer::kYes};
  windowAsk.shown.clear();
  QVERIFY(window->PreviewPane()->Command("fs"));
  QCOMPARE(windowAsk.shown.at(0).text, std::string("Are you sure you want to save this memo?"));
  const std::vector<kavo::accessories::Memo> after = kavo::accessories::ListMemos(*memos);
  QCOMPARE(after.size(), std::size_t{1});
  // The saved memo turns the panel's "\n" back into "\r\n". It is marked shown and gets a new
  // name, and the selection follows that name.
  QCOMPARE(after.at(0).text, text + "\r\nand post");
  QVERIFY(after.at(0).shown);
  // Still selected under its new name, and still in the panel.
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList({QString::fromStdString("WL\\" + after.at(0).name)}));
  QTRY_COMPARE_WITH_TIMEOUT(window->PreviewPane()->Kind(), PreviewKind::kMemo, kWaitMs);
}

void PreviewTest::ChangedFileIsOfferedAgainOnce() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  auto store = kavo::testing_support::StoreSearchingD(ask_);
  QVERIFY(store);
  const std::filesystem::path file = place.Root() / "a.txt";
  std::ofstream(file) << "before";
  ScriptedPrompter windowAsk;
  auto window = std::make_unique<kavo::window::BrowserWindow>(
      kavo::testing_support::TestWindowStart(store.get(), &windowAsk));
  // The timer is stopped so each check runs exactly one tick, through RunTick.
  window->Lists()->Timer()->Tick().stop();  // ticks are run by hand
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QVERIFY(kavo::testing_support::OpenAndWait(*window, "D:\\"));
  window->TogglePreview();
  window->ItemList()->SelectKey("D:\\a.txt", true);
  QPlainTextEdit* box = window->PreviewPane()->TextBox();
  QTRY_COMPARE_WITH_TIMEOUT(box->toPlainText(), "before", kWaitMs);
  // Writes new text and moves the file's modification time forward by the given seconds, so each
  // write is later than the one before it.
  const auto touch = [&file](const char* text, int seconds) {
    std::ofstream(file) << text;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                               std::chrono::seconds(seconds));
  };
  // Unchanged: nothing is asked.
  window->Lists()->Timer()->RunTick();
  QVERIFY(windowAsk.shown.empty());
  // Changed: asked; Yes shows the new text.
  touch("after", 10);
  windowAsk.answers.push_back(MsgAnswer::kYes);
  window->Lists()->Timer()->RunTick();
  QCOMPARE(windowAsk.shown.size(), std::size_t{1});
  QCOMPARE(windowAsk.shown.back().text,
           "This file has changed recently. Do you want to update the preview?");
  QTRY_COMPARE_WITH_TIMEOUT(box->toPlainText(), "after", kWaitMs);
  // No keeps the view, and the same change is not asked about again.
  touch("later", 20);
  windowAsk.answers.push_back(MsgAnswer::kNo);
  // Two ticks after one change and one No: the second tick must not ask again, so two questions in
  // all.
  window->Lists()->Timer()->RunTick();
  window->Lists()->Timer()->RunTick();
  QCOMPARE(windowAsk.shown.size(), std::size_t{2});
  QCOMPARE(box->toPlainText(), "after");
}

QTEST_MAIN(PreviewTest)
void PreviewTest::FadeOutLowersTheVolumeThenStops() {
  kavo::window::MediaView media;
  QAudioOutput* audio = media.Player()->audioOutput();
  bool ran = false;
  // Nothing plays: it stops at once and goes on.
  media.FadeOut(5, [&ran] { ran = true; });
  QVERIFY(ran);
  QVERIFY(!media.Fading());
  WriteBytes(File("long.wav"), WavBytes(5));
  // Playing counts only once the 5-second file's duration, over 3000 ms, is known.
  const auto playing = [&media] {
    return media.Player()->playbackState() == QMediaPlayer::PlayingState &&
           media.Player()->duration() > 3000;
  };
  media.Play(File("long.wav"), true);
  // Skips the rest on machines that cannot play sound.
  if (!QTest::qWaitFor(playing, kWaitMs)) QSKIP("nothing plays sound on this machine");
  const float before = audio->volume();
  ran = false;
  media.FadeOut(5, [&ran] { ran = true; });
  QVERIFY(media.Fading());
  // The volume falls while the fade runs, and the callback has not run yet.
  QTRY_VERIFY(audio->volume() < before * 0.9f);
  QVERIFY(!ran);
  QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
  QCOMPARE(media.Player()->playbackState(), QMediaPlayer::StoppedState);
  // After the fade stops playback, the volume goes back to its earlier value.
  QCOMPARE(audio->volume(), before);  // the next clip plays at the volume in use before
  // Stopped halfway, the fade gives up: nothing runs after it and the volume comes back.
  media.Play(File("long.wav"), true);
  QVERIFY(QTest::qWaitFor(playing, kWaitMs));
  ran = false;
  // A longer fade is cut short by Stop. Fading ends, the callback never runs, and the volume is
  // restored.
  media.FadeOut(40, [&ran] { ran = true; });
  QTRY_VERIFY(audio->volume() < before);
  media.Stop();
  QVERIFY(!media.Fading());
  QTest::qWait(200);
  QVERIFY(!ran);
  QCOMPARE(audio->volume(), before);
}

#include "preview_test.moc"
