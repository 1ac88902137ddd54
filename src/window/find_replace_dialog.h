// The find and replace dialogs over a plain text box, as a text editor has them: modeless, one
// at a time in the whole process, remembering the last texts. The search itself is the core's
// FindReplaceText; this side turns the dialog's choices into its arguments and applies its
// result (text, selection, focus, beep, message) to the box.
#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <optional>

#include "storage/find_replace.h"
#include "storage/prompter.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kavo::window {

// The dialog's flag bits, as a find dialog reports a button press.
inline constexpr int kDialogDown = 0x1;
inline constexpr int kDialogWholeWord = 0x2;
inline constexpr int kDialogMatchCase = 0x4;
inline constexpr int kDialogFindNext = 0x8;
inline constexpr int kDialogReplace = 0x10;
inline constexpr int kDialogReplaceAll = 0x20;

// One press of a dialog button in the core's terms.
struct FindRequest {
  int flags = 0;  // kFindWholeWord, kFindMatchCase
  FindMode mode = FindMode::kFindNext;
  bool up = false;  // find next towards the start of the text

  bool operator==(const FindRequest&) const = default;
};

// The one place the dialog's flags become the core's arguments. Nothing for flags that carry no
// command (the dialog closing). Only Find Next has a direction.
std::optional<FindRequest> RequestOfDialogFlags(int dialogFlags);

// Runs one request on the box: its text and selection go to the core, the result comes back
// into the box. A nothing-found beeps and a refused replace shows its message, both through
// `prompter`. `maxTextBytes` is the most UTF-8 text the box may be given.
void RunFindRequest(QPlainTextEdit& box, const FindRequest& request, const QString& find,
                    const QString& replace, Prompter& prompter,
                    std::size_t maxTextBytes = kNoTextLimit);

class FindReplaceDialog final : public QDialog {
  Q_OBJECT

 public:
  // Opens the find dialog (`replace` false) or the replace dialog on `box`. The process has one
  // dialog: a second call takes it over for the new box and kind. The box's selected text (its
  // first line) is offered as find text, and in the replace dialog as replace text too; with
  // nothing selected the last texts used are offered. `prompter` must outlive the box.
  static FindReplaceDialog* Show(QPlainTextEdit& box, bool replace, Prompter& prompter);
  // The one dialog, or null before the first Show (or after its window went).
  static FindReplaceDialog* Instance();

  // The texts of the last search, offered by the next dialog.
  static QString LastFind();
  static QString LastReplace();

  bool IsReplace() const { return replace_; }
  QPlainTextEdit* Box() const { return box_; }
  // What the box can hold; a replace beyond it is refused with a message.
  void SetTextLimit(std::size_t bytes) { maxTextBytes_ = bytes; }

  // The dialog's current choices as flags, with `command` added.
  int DialogFlags(int command) const;

  QLineEdit* FindEdit() const { return findEdit_; }
  QLineEdit* ReplaceEdit() const { return replaceEdit_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QCheckBox* WholeWord() const { return wholeWord_; }
  QRadioButton* UpButton() const { return up_; }
  QRadioButton* DownButton() const { return down_; }
  QPushButton* FindNextButton() const { return findNext_; }
  QPushButton* ReplaceButton() const { return replaceOne_; }
  QPushButton* ReplaceAllButton() const { return replaceAll_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  explicit FindReplaceDialog(QWidget* parent);
  void Build();
  void Attach(QPlainTextEdit& box, bool replace, Prompter& prompter);
  void ShowKind(bool replace);
  void OfferTexts(bool replace);
  void Press(int command);
  void UpdateButtons();

  QPointer<QPlainTextEdit> box_;
  Prompter* prompter_ = nullptr;
  QMetaObject::Connection boxGone_;
  bool replace_ = false;
  std::size_t maxTextBytes_ = kNoTextLimit;

  QLabel* replaceLabel_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLineEdit* replaceEdit_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QGroupBox* direction_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  QPushButton* findNext_ = nullptr;
  QPushButton* replaceOne_ = nullptr;
  QPushButton* replaceAll_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace kavo::window
