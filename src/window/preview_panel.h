// The preview panel: the selected item shown by its kind (picture, text, web page, PDF, sound,
// video, a stored image's entry, a memo, or a card with type, size, date and Open), with the
// panel's own toolbar whose buttons follow the kind. Reading and decoding run off the GUI
// thread; a newer selection drops what an older one was still loading.
#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

#include "storage/prompter.h"
#include "window/core/preview_kind.h"
#include "window/core/preview_text.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace kavo::window {

class MediaView;
class PdfPreview;
class PictureView;
class WebPreview;

struct PreviewRequest {
  QString path;      // as the address bar shows it
  QString hostPath;  // the file on disk; empty for what has none
  bool folder = false;
  bool memo = false;
  bool inImage = false;
  bool inZip = false;
  bool forceBytes = false;
  QString storedText;  // a memo's text, or what a disk image keeps of its entry
};

class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  PreviewPanel(Prompter& ask, QWidget* parent = nullptr);

  // The same file unchanged since it was shown is not loaded again unless `again`.
  void Show(const PreviewRequest& request, bool again = false);
  // Shows the last request again (the text view's wrap changed, the file changed).
  void Refresh();
  void Clear();
  // A toolbar word: "rl", "rr", "w", "f", "r", "fs", "sa", "sp", "sw", "bk", "fw", "o", "x",
  // "z", ... False for a word this panel does not know.
  bool Command(const QString& word);

  PreviewKind Kind() const { return kind_; }
  const PreviewRequest& Request() const { return request_; }
  QToolBar* Toolbar() const { return toolbar_; }
  PictureView* Picture() const { return picture_; }
  QPlainTextEdit* TextBox() const { return text_; }
  MediaView* Media();
  WebPreview* Web();
  PdfPreview* Pdf();
  QWidget* InfoCard() const { return info_; }
  QWidget* Current() const;
  // The text shown is the whole file and may be written back.
  bool TextSavable() const { return textFacts_.Savable(); }
  bool WordWrap() const { return wrap_; }
  // The file shown was changed on disk since; NoteFileChange takes the change as known.
  bool ShownFileChanged() const;
  void NoteFileChange();
  // Stores a memo edited here (its key "WL\name" and its new text); false when it failed.
  using MemoSaver = std::function<bool(const QString& key, const std::string& text)>;
  void SetMemoSaver(MemoSaver saver) { memoSaver_ = std::move(saver); }

 signals:
  // A caption field changes: 1 the note ("Only 3% Loaded"), 2 the work going on.
  void CaptionNote(int field, const QString& text);
  // Ctrl+Up / Ctrl+Down: the item list's previous (-1) or next (1) item.
  void StepSelection(int step);
  // The preview is drawn (tests and screenshots wait for it).
  void Settled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeToolbar(PreviewKind kind);
  void ShowPage(QWidget* page);
  void ShowText(const QString& text, bool editable);
  void LoadText(bool byteSafe);
  void TextLoaded(PreviewText read);
  void ShowInfo();
  void ShowPicture();
  void ShowWeb();
  void ShowPdf();
  void ShowMedia(bool withList);
  void SaveText(bool askName);
  void SaveMemo();
  void SavePicture(bool windowImage);
  void RotateAsked(int sign);
  void MakeCommands();
  void SetNote(const QString& note);

  Prompter& ask_;
  MemoSaver memoSaver_;
  PreviewRequest request_;
  PreviewKind kind_ = PreviewKind::kNone;
  bool wrap_ = false;
  PreviewText textFacts_;
  bool crlf_ = false;    // the file ends its lines with CR LF
  QDateTime shownTime_;  // the file's modification time when it was shown
  QString lastNote_;
  std::shared_ptr<std::atomic<bool>> textStop_;
  std::map<QString, std::function<void()>> commands_;

  QToolBar* toolbar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* empty_ = nullptr;
  PictureView* picture_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  WebPreview* web_ = nullptr;
  PdfPreview* pdf_ = nullptr;
  MediaView* media_ = nullptr;
  QWidget* info_ = nullptr;
  QLabel* infoIcon_ = nullptr;
  QLabel* infoText_ = nullptr;
  QPushButton* infoOpen_ = nullptr;
};

}  // namespace kavo::window
