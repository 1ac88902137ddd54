/*
 * Shows a file, memo or stored text in the preview panel. It picks one page of a stacked widget
 * from the kind PreviewKindOf derives from the request's name, first bytes and extension-based
 * MIME type. Show records the request and its modification time, rebuilds the toolbar for that
 * kind and dispatches to one Show or Load method. Each of these ends by emitting Settled, either
 * at once or when the picture or web page reports back. Toolbar buttons and menu entries carry
 * only command words, which Command looks up in the table MakeCommands builds. Text is read on the
 * global thread pool and handed back on the GUI thread unless a later Show or Clear has set its
 * stop flag.
 */
#include "window/preview_panel.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>
#include <vector>

#include "platform/shell.h"
#include "storage/file_size_text.h"
#include "window/find_replace_dialog.h"
#include "window/item_icons.h"
#include "window/preview_media.h"
#include "window/preview_picture.h"
#include "window/preview_web.h"

namespace kavo::window {
namespace {

// Caption fields passed with CaptionNote. Field 1 carries notes such as a load error or the
// incomplete-load title. Field 2 carries work in progress such as "Loading..." or the media
// position.
constexpr int kTitleNoteField = 1;
constexpr int kTitleWorkField = 2;
// With wrap on, loaded text longer than this many characters asks before it is shown.
constexpr int kWrapQuestionChars = 30000;
// The number of bytes from the file's start that are handed to PreviewKindOf.
constexpr int kHeadBytes = 8;
constexpr double kToolbarSkipSeconds = 3;

constexpr char kNotLoaded[] = "This file is not fully loaded and therefore cannot be saved.";
constexpr char kNotText[] =
    "This file holds bytes that are not text and therefore cannot be saved from the preview.";
constexpr char kWrapSlow[] =
    "With word wrap activated the loading might considerably slow down. Do you want to proceed?";
constexpr char kAngleQuestion[] = "Please enter the rotation angle in degrees";

// One toolbar button: a theme icon name, a tooltip, the command word it runs, and optional
// drop-down entries, each with a word of its own.
struct ToolButton {
  const char* icon;
  const char* tip;
  const char* word;
  std::vector<std::pair<const char*, const char*>> menu;  // entry, word
};

// `page` is true for .htm and .html files, and only then does a web preview get Back and Forward.
// Kinds without a case of their own, such as PDF and info, get no buttons. Every word here needs
// an entry in MakeCommands, or Command finds nothing to run.
std::vector<ToolButton> ButtonsOf(PreviewKind kind, bool page) {
  switch (kind) {
    case PreviewKind::kPicture:
      return {{"object-rotate-left", "Rotate Anti-Clockwise", "rl",
               {{"&Rotate Anti-Clockwise by ...", "rla"}}},
              {"object-rotate-right", "Rotate Clockwise", "rr",
               {{"R&otate Clockwise by ...", "rra"}}},
              {"document-save", "Save Picture with Rotation", "sp",
               {{"Save Window Image", "sw"}}}};
    case PreviewKind::kWeb:
      if (!page) return {};
      return {{"go-previous", "Go Back", "bk", {}}, {"go-next", "Go Forward", "fw", {}}};
    case PreviewKind::kText:
    case PreviewKind::kByteText:
    case PreviewKind::kEmptyText:
    case PreviewKind::kMemo:
    case PreviewKind::kStored:
      return {{"format-justify-fill", "Wrap", "w", {}},
              {"edit-find", "Find", "f", {{"Replace", "r"}}},
              {"document-save", "Save", "fs", {{"Save as...", "sa"}}}};
    case PreviewKind::kAudio:
    case PreviewKind::kVideo:
      return {{"view-fullscreen", "Full Screen", "o", {{"Loop", "loop"}}},
              {"media-seek-backward", "Skip Backward", "z",
               {{"20%", "rate20"}, {"40%", "rate40"}, {"50%", "rate50"}, {"60%", "rate60"},
                {"70%", "rate70"}, {"80%", "rate80"}, {"90%", "rate90"}, {"100%", "rate100"}}},
              {"media-seek-forward", "Skip Forward", "x",
               {{"100%", "rate100"}, {"110%", "rate110"}, {"120%", "rate120"},
                {"130%", "rate130"}, {"150%", "rate150"}, {"170%", "rate170"},
                {"190%", "rate190"}, {"220%", "rate220"}}}};
    default:
      return {};
  }
}

// A file that cannot be opened gives an empty array; a short file gives fewer than kHeadBytes
// bytes.
QByteArray Head(const QString& hostPath) {
  QFile file(hostPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kHeadBytes);
}

// Takes the extension with its leading dot and drops that first character, so ".png" is looked up
// as "png". The lookup uses the formats Qt's image readers support, a list fetched once on the
// first call.
bool IsPictureExtension(std::string_view extension) {
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  const QByteArray suffix = QByteArray(extension.data() + 1, qsizetype(extension.size() - 1));
  return formats.contains(suffix);
}

bool IsWebPage(const QString& path) {
  const std::string extension = PreviewExtension(path.toStdString());
  return extension == ".htm" || extension == ".html";
}

}  // namespace

PreviewPanel::PreviewPanel(Prompter& ask, QWidget* parent) : QWidget(parent), ask_(ask) {
  setObjectName("previewContent");
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName("previewToolbar");
  toolbar_->setIconSize({16, 16});
  pages_ = new QStackedWidget(this);
  // The empty page is added first, so it is what a new panel shows.
  empty_ = new QWidget(pages_);
  pages_->addWidget(empty_);

  picture_ = new PictureView(pages_);
  pages_->addWidget(picture_);
  connect(picture_, &PictureView::Loaded, this, &PreviewPanel::Settled);
  // A picture that fails still settles the panel, with its error as the caption note.
  connect(picture_, &PictureView::Failed, this, [this](const QString& error) {
    SetNote(error);
    emit Settled();
  });
  // Refused is shown as an information message; this handler emits no Settled.
  connect(picture_, &PictureView::Refused, this,
          [this](const QString& text) { ask_.Show({text.toStdString(), "", MsgIcon::kInformation}); });
  // The picture, text and media views are filtered so that Ctrl+Up and Ctrl+Down in them step the
  // selection (see eventFilter).
  picture_->installEventFilter(this);

  text_ = new QPlainTextEdit(pages_);
  text_->setObjectName("previewText");
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->installEventFilter(this);
  pages_->addWidget(text_);

  info_ = new QWidget(pages_);
  info_->setObjectName("previewInfo");
  infoIcon_ = new QLabel(info_);
  infoIcon_->setAlignment(Qt::AlignCenter);
  infoText_ = new QLabel(info_);
  infoText_->setObjectName("previewInfoText");
  infoText_->setAlignment(Qt::AlignCenter);
  infoText_->setWordWrap(true);
  infoText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  infoOpen_ = new QPushButton(tr("Open"), info_);
  // Opens the logical request path with the desktop's application. A failure comes back through
  // the error code and is shown as a warning.
  connect(infoOpen_, &QPushButton::clicked, this, [this] {
    std::error_code ec;
    if (!platform::OpenWithDesktop(request_.path.toStdString(), ec)) {
      ask_.Show({"This file could not be opened: " + ec.message(), "", MsgIcon::kWarning});
    }
  });
  auto* infoLayout = new QVBoxLayout(info_);
  infoLayout->addStretch();
  infoLayout->addWidget(infoIcon_);
  infoLayout->addWidget(infoText_);
  infoLayout->addWidget(infoOpen_, 0, Qt::AlignCenter);
  infoLayout->addStretch();
  pages_->addWidget(info_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(pages_, 1);
  MakeCommands();
}

// Created on first use and kept; later calls return the same view. Its position text feeds the
// caption's work field.
MediaView* PreviewPanel::Media() {
  if (media_ == nullptr) {
    media_ = new MediaView(pages_);
    pages_->addWidget(media_);
    media_->installEventFilter(this);
    connect(media_, &MediaView::PositionChanged, this,
            [this](const QString& text) { emit CaptionNote(kTitleWorkField, text); });
  }
  return media_;
}

// Created on first use like Media(); a finished page load settles the panel.
WebPreview* PreviewPanel::Web() {
  if (web_ == nullptr) {
    web_ = new WebPreview(pages_);
    pages_->addWidget(web_);
    connect(web_, &WebPreview::LoadFinished, this, &PreviewPanel::Settled);
  }
  return web_;
}

PdfPreview* PreviewPanel::Pdf() {
  if (pdf_ == nullptr) {
    pdf_ = new PdfPreview(pages_);
    pages_->addWidget(pdf_);
  }
  return pdf_;
}

QWidget* PreviewPanel::Current() const { return pages_->currentWidget(); }

void PreviewPanel::MakeCommands() {
  // The skip buttons act only while an audio or video preview is shown, so they never create the
  // media view for other kinds.
  const auto skip = [this](double seconds) {
    if (IsMediaKind(kind_)) Media()->Skip(seconds);
  };
  // "sp" serves both the picture and the text kinds and chooses by the current kind. "st" has no
  // toolbar button and is reached only through Command.
  commands_ = {
      {"rl", [this] { picture_->Rotate(-90); }},
      {"rr", [this] { picture_->Rotate(90); }},
      {"rla", [this] { RotateAsked(-1); }},
      {"rra", [this] { RotateAsked(1); }},
      {"sp", [this] { kind_ == PreviewKind::kPicture ? SavePicture(false) : SaveText(false); }},
      {"sw", [this] { SavePicture(true); }},
      {"fs", [this] { SaveText(false); }},
      {"sa", [this] { SaveText(true); }},
      {"w", [this] {
         // Toggling wrap reloads the file, so a long text meets the wrap question again in
         // TextLoaded.
         wrap_ = !wrap_;
         Refresh();
       }},
      {"f", [this] { FindReplaceDialog::Show(*text_, false, ask_); }},
      {"r", [this] { FindReplaceDialog::Show(*text_, true, ask_); }},
      {"bk", [this] { Web()->Back(); }},
      {"fw", [this] { Web()->Forward(); }},
      {"st", [this] { Web()->Stop(); }},
      {"o", [this] { Media()->ToggleFullScreen(); }},
      {"loop", [this] { Media()->SetLoop(true); }},
      {"x", [skip] { skip(kToolbarSkipSeconds); }},
      {"z", [skip] { skip(-kToolbarSkipSeconds); }},
  };
  // Each percent becomes a word such as "rate150", which sets the rate to 1.5. The list covers
  // every rate entry offered in ButtonsOf.
  for (int percent : {20, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 150, 170, 190, 220}) {
    commands_["rate" + QString::number(percent)] = [this, percent] {
      Media()->SetRate(percent / 100.0);
    };
  }
}

// An unknown word returns false and runs nothing.
bool PreviewPanel::Command(const QString& word) {
  const auto command = commands_.find(word);
  if (command == commands_.end()) return false;
  command->second();
  return true;
}

void PreviewPanel::MakeToolbar(PreviewKind kind) {
  toolbar_->clear();
  // The buttons depend on request_.hostPath, so request_ must already hold the new request when
  // this runs.
  for (const ToolButton& button : ButtonsOf(kind, IsWebPage(request_.hostPath))) {
    const QString word = QString::fromLatin1(button.word);
    QAction* action = toolbar_->addAction(ThemeIcon({button.icon}), tr(button.tip));
    action->setObjectName("preview_" + word);
    // Only the wrap button is checkable, and it shows the current wrap_ state.
    action->setCheckable(word == "w");
    action->setChecked(word == "w" && wrap_);
    connect(action, &QAction::triggered, this, [this, word] { Command(word); });
    if (button.menu.empty()) continue;
    auto* menu = new QMenu(toolbar_);
    for (const auto& [entry, entryWord] : button.menu) {
      const QString menuWord = QString::fromLatin1(entryWord);
      menu->addAction(tr(entry), this, [this, menuWord] { Command(menuWord); });
    }
    action->setMenu(menu);
    // With MenuButtonPopup, a click runs the button's own word and its arrow opens the menu.
    if (auto* tool = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action))) {
      tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
}

// Leaving the media or web page stops it, so sound or page loading does not go on behind another
// page.
void PreviewPanel::ShowPage(QWidget* page) {
  if (media_ != nullptr && page != media_) media_->Stop();
  if (web_ != nullptr && page != web_) web_->Stop();
  pages_->setCurrentWidget(page);
}

// Only the notes the preview wrote are taken away again.
void PreviewPanel::SetNote(const QString& note) {
  lastNote_ = note;
  emit CaptionNote(kTitleNoteField, note);
}

// The stop flag makes a pending text load drop its result when it arrives. Kind and request are
// reset, so the next Show never takes the unchanged shortcut.
void PreviewPanel::Clear() {
  if (!lastNote_.isEmpty()) SetNote(QString());
  if (textStop_) textStop_->store(true);
  picture_->Clear();
  text_->clear();
  textFacts_ = PreviewText();
  kind_ = PreviewKind::kNone;
  request_ = PreviewRequest();
  toolbar_->clear();
  ShowPage(empty_);
}

// Returns false when nothing is shown, the preview has no host file or its time is unknown. A
// shown file that has since been deleted also gives false.
bool PreviewPanel::ShownFileChanged() const {
  if (kind_ == PreviewKind::kNone || request_.hostPath.isEmpty() || !shownTime_.isValid()) {
    return false;
  }
  const QFileInfo file(request_.hostPath);
  return file.exists() && file.lastModified() != shownTime_;
}

// Called after the panel saves the shown file itself, so ShownFileChanged does not report that
// save as an outside change.
void PreviewPanel::NoteFileChange() { shownTime_ = QFileInfo(request_.hostPath).lastModified(); }

// `again` skips the unchanged test in Show, so the current file is read anew.
void PreviewPanel::Refresh() { Show(PreviewRequest(request_), true); }

void PreviewPanel::Show(const PreviewRequest& request, bool again) {
  const QDateTime modified =
      request.hostPath.isEmpty() ? QDateTime() : QFileInfo(request.hostPath).lastModified();
  // With a preview already up and the same path, host path and modification time, the panel only
  // settles; nothing is reloaded and the toolbar stays.
  if (!again && kind_ != PreviewKind::kNone && request.path == request_.path &&
      request.hostPath == request_.hostPath && modified == shownTime_) {
    emit Settled();
    return;
  }
  // Any text load still running for the previous request is told to stop, and its result will be
  // dropped.
  if (textStop_) textStop_->store(true);
  request_ = request;
  shownTime_ = modified;
  const QByteArray head = request.hostPath.isEmpty() ? QByteArray() : Head(request.hostPath);
  PreviewSubject subject;
  subject.name = request.path.toStdString();
  subject.folder = request.folder;
  subject.memo = request.memo;
  subject.inImage = request.inImage;
  // A request with no host path is treated like an item inside a zip, since there is no file to
  // read.
  subject.inZip = request.inZip || request.hostPath.isEmpty();
  subject.forceBytes = request.forceBytes;
  subject.head = std::string_view(head.constData(), static_cast<std::size_t>(head.size()));
  // The MIME type comes from the extension only, not from the content. Folders and items with no
  // host path get none.
  if (!request.hostPath.isEmpty() && !request.folder) {
    subject.mime = QMimeDatabase()
                       .mimeTypeForFile(request.hostPath, QMimeDatabase::MatchExtension)
                       .name()
                       .toStdString();
  }
  kind_ = PreviewKindOf(subject, IsPictureExtension);
  // A note from the previous file is removed before the new preview can set its own.
  if (!lastNote_.isEmpty()) SetNote(QString());
  MakeToolbar(kind_);
  switch (kind_) {
    case PreviewKind::kNone:
      ShowPage(empty_);
      emit Settled();
      return;
    case PreviewKind::kPicture:
      return ShowPicture();
    case PreviewKind::kText:
      return LoadText(false);
    case PreviewKind::kByteText:
      return LoadText(true);
    case PreviewKind::kEmptyText:
      return ShowText(QString(), false);
    case PreviewKind::kMemo:
      // A memo is editable only when a memo saver has been set.
      return ShowText(request.storedText, memoSaver_ != nullptr);
    case PreviewKind::kStored:
      return ShowText(request.storedText, false);
    case PreviewKind::kWeb:
      return ShowWeb();
    case PreviewKind::kPdf:
      return ShowPdf();
    case PreviewKind::kAudio:
      return ShowMedia(true);
    case PreviewKind::kVideo:
      return ShowMedia(false);
    case PreviewKind::kInfo:
      return ShowInfo();
  }
}

// Non-editable text carries the error "not a file", so SaveText refuses it with the not-text
// message. Editable memo text counts as complete. Settled follows at once.
void PreviewPanel::ShowText(const QString& text, bool editable) {
  textFacts_ = PreviewText();
  textFacts_.complete = editable;
  textFacts_.error = editable ? "" : "not a file";
  text_->setLineWrapMode(wrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  text_->setReadOnly(!editable);
  text_->setPlainText(text);
  ShowPage(text_);
  emit Settled();
}

void PreviewPanel::LoadText(bool byteSafe) {
  // The placeholder goes through ShowText, which marks textFacts_ incomplete until TextLoaded
  // replaces them.
  ShowText(tr("Loading..."), false);
  emit CaptionNote(kTitleWorkField, tr("Loading..."));
  // Each load gets a fresh flag. The worker reads it while reading, and the queued result checks
  // it again on the GUI thread, so only the newest load lands.
  textStop_ = std::make_shared<std::atomic<bool>>(false);
  auto stop = textStop_;
  const std::string path = request_.hostPath.toStdString();
  // QPointer lets the result be dropped if the panel is destroyed before the read finishes.
  QPointer<PreviewPanel> self(this);
  QThreadPool::globalInstance()->start([self, stop, path, byteSafe] {
    PreviewText read = ReadPreviewText(path, byteSafe, kPreviewTextBytes, kPreviewTextTime,
                                       stop.get());
    QMetaObject::invokeMethod(
        self.data(),
        [self, stop, read = std::move(read)]() mutable {
          if (self && !stop->load()) self->TextLoaded(std::move(read));
        },
        Qt::QueuedConnection);
  });
}

void PreviewPanel::TextLoaded(PreviewText read) {
  emit CaptionNote(kTitleWorkField, QString());
  // Declining the wrap question shows an empty box instead of the text.
  if (wrap_ && read.text.size() > kWrapQuestionChars &&
      ask_.Show({kWrapSlow, "", MsgIcon::kQuestion, MsgButtons::kOkCancel}) != MsgAnswer::kOk) {
    ShowText(QString(), false);
    return;
  }
  // Partly loaded text without an error gets a title note with the loaded percentage.
  if (!read.complete && read.error.empty()) {
    SetNote(QString::fromStdString(IncompleteTitle(read.LoadedPercent())));
  }
  // CRLF text is shown with bare LFs, and crlf_ remembers to put the CRs back when saving.
  const LineEnds ends = LineEndsOf(read.text);
  crlf_ = ends == LineEnds::kCrLf;
  const QString shown = QString::fromStdString(crlf_ ? WithoutCr(read.text) : read.text);
  text_->setLineWrapMode(wrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  text_->setReadOnly(false);
  text_->setPlainText(shown);
  // Only what the box gives back unchanged may be written over the file.
  if (ends == LineEnds::kMixed || text_->toPlainText() != shown) read.allText = false;
  textFacts_ = std::move(read);
  textFacts_.text.clear();  // the box holds it now
  ShowPage(text_);
  emit Settled();
}

// Settled comes later, from the picture's Loaded or Failed signal.
void PreviewPanel::ShowPicture() {
  picture_->Clear();
  ShowPage(picture_);
  picture_->Load(request_.hostPath);
}

// Settled follows the page's LoadFinished.
void PreviewPanel::ShowWeb() {
  ShowPage(Web());
  Web()->Load(request_.hostPath);
}

void PreviewPanel::ShowPdf() {
  // A PDF that does not load shows the info page, with the error appended below the file facts.
  if (!Pdf()->Load(request_.hostPath)) {
    ShowInfo();
    infoText_->setText(infoText_->text() + "\n\n" + Pdf()->Error());
    return;
  }
  ShowPage(Pdf());
  emit Settled();
}

// Focus goes to the media view so that Space, the arrows and the Page keys reach it. Settled is
// emitted right away, before the player has loaded the file.
void PreviewPanel::ShowMedia(bool withList) {
  ShowPage(Media());
  Media()->Play(request_.hostPath, withList);
  Media()->setFocus();
  emit Settled();
}

void PreviewPanel::ShowInfo() {
  const QFileInfo file(request_.hostPath);
  const QMimeType type = QMimeDatabase().mimeTypeForFile(request_.hostPath);
  // The theme icon for the MIME type is tried first, and the platform's file icon otherwise.
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QFileIconProvider().icon(file);
  infoIcon_->setPixmap(icon.pixmap(64, 64));
  // A path with no file name falls back to the logical path.
  QStringList lines{file.fileName().isEmpty() ? request_.path : file.fileName(), type.comment()};
  if (file.exists()) {
    lines << QString::fromStdString(FormatFileSize(static_cast<double>(file.size())))
          << QLocale().toString(file.lastModified(), QLocale::ShortFormat);
  }
  infoText_->setText(lines.join('\n'));
  // Open appears only for an existing file that is not inside a zip.
  infoOpen_->setVisible(file.exists() && !request_.inZip);
  ShowPage(info_);
  emit Settled();
}

void PreviewPanel::SaveText(bool askName) {
  // A plain Save on a memo goes to the memo store; Save as falls through to the file path below.
  if (kind_ == PreviewKind::kMemo && !askName) return SaveMemo();
  // Saving needs the text page to be showing and a host file to write to.
  if (pages_->currentWidget() != text_ || request_.hostPath.isEmpty()) return;
  if (!textFacts_.complete) {
    ask_.Show({kNotLoaded, "", MsgIcon::kInformation});
    return;
  }
  // Saving is refused when the loaded text was not all text (including mixed line ends, or a box
  // that changed it) or carries an error such as "not a file".
  if (!textFacts_.allText || !textFacts_.error.empty()) {
    ask_.Show({kNotText, "", MsgIcon::kInformation});
    return;
  }
  QString target = request_.hostPath;
  if (askName) {
    target = QFileDialog::getSaveFileName(this, tr("Save as"), target);
    if (target.isEmpty()) return;
  } else {
    const Message question{"Are you sure you want to save this file?",
                           "Save to " + QFileInfo(target).fileName().toStdString(),
                           MsgIcon::kQuestion, MsgButtons::kYesNo};
    if (ask_.Show(question) != MsgAnswer::kYes) return;
  }
  std::string text = text_->toPlainText().toStdString();
  // Loading is undone in reverse: the CRs go back first, then byte-safe text is turned back into
  // the original bytes.
  if (crlf_) text = WithCrLf(text);
  const std::string bytes = textFacts_.byteSafe ? BytesOfSafeText(text) : text;
  // Written beside the target and renamed over it: a failure leaves the old file whole.
  QSaveFile file(target);
  // Opening, a short write and the commit can each fail; any of them shows the error text and
  // leaves the target as it was.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    ask_.Show({"The file could not be saved: " + file.errorString().toStdString(), "",
               MsgIcon::kWarning});
    return;
  }
  if (target == request_.hostPath) NoteFileChange();  // our own change asks nothing
}

// A memo goes back to the memo store (and so to the wallpaper), not to a file.
void PreviewPanel::SaveMemo() {
  // Needs a memo saver and the text page showing.
  if (!memoSaver_ || pages_->currentWidget() != text_) return;
  // Everything after the first backslash, so "x\y\z" gives "y\z".
  const QString name = request_.path.section(QLatin1Char('\\'), 1);
  const Message question{"Are you sure you want to save this memo?",
                         "Save to " + name.toStdString(), MsgIcon::kQuestion, MsgButtons::kYesNo};
  if (ask_.Show(question) != MsgAnswer::kYes) return;
  QString edited = text_->toPlainText();
  // The memo keeps the line ends it was written with.
  if (request_.storedText.contains(QStringLiteral("\r\n"))) {
    // Every LF becomes CRLF when the stored memo held any CRLF at all.
    edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  }
  const std::string text = edited.toStdString();
  // An empty memo is refused with a hint instead of being stored.
  if (text.empty()) {
    ask_.Show({"An empty memo is not saved; Delete in My Memos erases it.", "",
               MsgIcon::kInformation});
    return;
  }
  if (!memoSaver_(request_.path, text)) {
    ask_.Show({"The memo could not be saved.", "", MsgIcon::kWarning});
  }
}

void PreviewPanel::SavePicture(bool windowImage) {
  if (!picture_->HasPicture()) return;
  const QFileInfo file(request_.hostPath);
  // Proposes a PNG with the same base name in the file's folder, so "dir/photo.jpg" becomes
  // "dir/photo.png".
  const QString proposed = file.dir().filePath(file.completeBaseName() + ".png");
  const QString target = QFileDialog::getSaveFileName(this, tr("Save Picture"), proposed);
  if (target.isEmpty()) return;
  const QImage image = windowImage ? picture_->WindowImage() : picture_->Picture();
  QSaveFile out(target);
  // A failed open, encode or commit shows one warning, and the target is left as it was.
  if (!out.open(QIODevice::WriteOnly) || !image.save(&out, nullptr) || !out.commit()) {
    ask_.Show({"The picture could not be saved.", "", MsgIcon::kWarning});
  }
}

void PreviewPanel::RotateAsked(int sign) {
  // The default answer is 90; cancelling gives no answer and nothing happens.
  const std::optional<std::string> answer = ask_.Input({kAngleQuestion, "Rotate Picture", "90"});
  if (!answer) return;
  bool ok = false;
  const double degrees = QString::fromStdString(*answer).trimmed().toDouble(&ok);
  // Text that is not a number only beeps. The sign sets the direction, so "45" entered for
  // anti-clockwise rotates by −45.
  if (!ok) {
    ask_.Beep();
    return;
  }
  picture_->Rotate(sign * degrees);
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    // Ctrl+Up and Ctrl+Down in the watched views move the selection by one and are consumed; all
    // other events go on as usual.
    if (control && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      emit StepSelection(key->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kavo::window
