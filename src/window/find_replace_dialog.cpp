/*
 * Ties one process-wide, modeless find/replace dialog to a QPlainTextEdit and to the core's
 * FindReplaceText. A button press becomes dialog flags, RequestOfDialogFlags turns them into a
 * FindRequest, and RunFindRequest hands the box's text as UTF-8 and the selection start as a byte
 * offset to the core. Apply then writes back only the changed span, converts the result's byte
 * selection to UTF-16 positions, and passes focus, beep and message on. FindUp builds upward
 * search from downward searches; the last texts and the dialog pointer live in function-local
 * statics shared by every Show.
 */
#include "window/find_replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <string_view>

namespace kavo::window {
namespace {

// Process-wide, like the dialog: the next dialog offers what the last search used.
QString& LastFindText() {
  static QString text;
  return text;
}

QString& LastReplaceText() {
  static QString text;
  return text;
}

// A QPointer, so it turns null once the dialog is destroyed with its owner window, and the next
// Show creates a fresh one.
QPointer<FindReplaceDialog>& TheDialog() {
  static QPointer<FindReplaceDialog> dialog;
  return dialog;
}

// The box's text as the core reads it: lines end in '\n' and every document position is one
// UTF-16 unit, so positions carry over both ways.
QString BoxText(const QPlainTextEdit& box) {
  QString text = box.document()->toRawText();
  for (QChar& c : text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  }
  return text;
}

// UTF-16 units of the first `bytes` bytes of UTF-8 text.
qsizetype Utf16Length(std::string_view utf8, std::size_t bytes) {
  // Counts one unit for every byte that is not a continuation byte (10xxxxxx) and two for a
  // four-byte lead; "aé😀" is 1+2+4 bytes and gives 1+1+2 = 4 units. Bytes past the end of the text
  // are ignored.
  qsizetype units = 0;
  for (std::size_t i = 0; i < bytes && i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;  // four bytes: a surrogate pair
  }
  return units;
}

// The opposite direction: the UTF-8 byte count of a UTF-16 span, which turns the cursor position
// into the core's byte offset.
std::size_t Utf8Length(QStringView text) { return static_cast<std::size_t>(text.toUtf8().size()); }

// Puts `text` into the box as one edit of the span that differs from `old`, so the edit can be
// undone and the view keeps its place.
void WriteText(QPlainTextEdit& box, const QString& old, const QString& text) {
  // Finds the common prefix, then the common suffix capped at `most - prefix` so the two never
  // overlap: "abcd" to "abXd" gives prefix 2 and suffix 1, so only position 2 to 3 is replaced by
  // "X".
  const qsizetype most = std::min(old.size(), text.size());
  qsizetype prefix = 0;
  while (prefix < most && old[prefix] == text[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < most - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
    ++suffix;
  }
  // Identical texts leave the document untouched.
  if (prefix + suffix == old.size() && prefix + suffix == text.size()) return;  // the same text
  // A cursor on the document rather than the box's own, so the edit does not move the box's
  // selection; SelectBytes sets that afterwards when the result asks for it.
  QTextCursor cursor(box.document());
  cursor.setPosition(static_cast<int>(prefix));
  cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
  cursor.insertText(text.mid(prefix, text.size() - prefix - suffix));
}

void SelectBytes(QPlainTextEdit& box, std::string_view utf8, std::size_t start,
                 std::size_t length) {
  // Both ends come from byte offsets: the start counts units over the first `start` bytes, the end
  // adds the units of `length` bytes from there; the min keeps substr from throwing when `start`
  // lies past the end.
  const qsizetype from = Utf16Length(utf8, start);
  const qsizetype to = from + Utf16Length(utf8.substr(std::min(start, utf8.size())), length);
  QTextCursor cursor = box.textCursor();
  cursor.setPosition(static_cast<int>(from));
  cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
  box.setTextCursor(cursor);
  box.ensureCursorVisible();
}

void Apply(QPlainTextEdit& box, const QString& old, const FindReplaceResult& result,
           std::string_view oldUtf8, Prompter& prompter) {
  // The text is written before selecting, and the selection is measured against the new text when
  // the text changed, because the result's byte offsets refer to that text.
  if (result.textChanged) WriteText(box, old, QString::fromStdString(result.text));
  if (result.selectionChanged) {
    SelectBytes(box, result.textChanged ? std::string_view(result.text) : oldUtf8,
                result.selectionStart, result.selectionLength);
  }
  // Focus returns to the box only on a match, so the selected match is what the person sees.
  if (result.found) box.setFocus(Qt::OtherFocusReason);
  if (result.beep) prompter.Beep();
  if (!result.message.empty()) prompter.Show(Message{result.message, {}, MsgIcon::kWarning});
}

// The core searches towards the end only; searching up takes the last match that starts before
// the selection, found by walking the matches from the start of the text.
FindReplaceResult FindUp(std::string_view text, std::size_t selectionStart, std::string_view find,
                         int flags) {
  // Replace searches from the given position itself; with a box that holds nothing it selects
  // the match, refuses the change and leaves the text alone, which finds a match at 0 too.
  FindReplaceResult match =
      FindReplaceText(text, 0, find, "-", flags, FindMode::kReplace, /*maxTextBytes=*/0);
  // With no match at all, or the first one already at or after the selection start, a find next
  // from the very end of the text yields the core's own nothing-found result.
  if (!match.found || match.selectionStart >= selectionStart) {
    return FindReplaceText(text, text.size(), find, {}, flags, FindMode::kFindNext);  // none
  }
  // The replace-mode probe's message about the refused change is dropped so the result reads as a
  // plain find.
  match.message.clear();
  // Walks forward match by match and keeps the last one that starts before the selection: matches
  // at 2, 10 and 20 with the selection starting at 15 give the one at 10.
  for (;;) {
    FindReplaceResult next =
        FindReplaceText(text, match.selectionStart, find, {}, flags, FindMode::kFindNext);
    if (!next.found || next.selectionStart >= selectionStart) return match;
    match = std::move(next);
  }
}

}  // namespace

std::optional<FindRequest> RequestOfDialogFlags(int dialogFlags) {
  FindRequest request;
  // Whole word and match case map to the core's flags whatever the command.
  if ((dialogFlags & kDialogWholeWord) != 0) request.flags |= kFindWholeWord;
  if ((dialogFlags & kDialogMatchCase) != 0) request.flags |= kFindMatchCase;
  // Find Next is tested first, so flags carrying several commands count as Find Next; up is the
  // absence of kDialogDown, and the replace commands ignore direction.
  if ((dialogFlags & kDialogFindNext) != 0) {
    request.mode = FindMode::kFindNext;
    request.up = (dialogFlags & kDialogDown) == 0;
  } else if ((dialogFlags & kDialogReplace) != 0) {
    request.mode = FindMode::kReplace;
  } else if ((dialogFlags & kDialogReplaceAll) != 0) {
    request.mode = FindMode::kReplaceAll;
  } else {
    // Flags without a command bit, such as kDialogDown | kDialogMatchCase, give nothing.
    return std::nullopt;
  }
  return request;
}

void RunFindRequest(QPlainTextEdit& box, const FindRequest& request, const QString& find,
                    const QString& replace, Prompter& prompter, std::size_t maxTextBytes) {
  const QString old = BoxText(box);
  const std::string text = old.toStdString();
  // The selection start is a UTF-16 position in the box, while the core wants the byte offset of
  // the same place: after "é" that is 1 unit but 2 bytes.
  const std::size_t start = Utf8Length(QStringView(old).left(box.textCursor().selectionStart()));
  const std::string findText = find.toStdString();
  const FindReplaceResult result =
      request.up ? FindUp(text, start, findText, request.flags)
                 : FindReplaceText(text, start, findText, replace.toStdString(), request.flags,
                                   request.mode, maxTextBytes);
  Apply(box, old, result, text, prompter);
}

FindReplaceDialog* FindReplaceDialog::Show(QPlainTextEdit& box, bool replace, Prompter& prompter) {
  QPointer<FindReplaceDialog>& dialog = TheDialog();
  QWidget* owner = box.window();
  // The first Show creates the dialog owned by the box's window; a later Show for a box in another
  // window moves it there, passing its own window flags so it keeps its dialog window.
  if (dialog == nullptr) {
    dialog = new FindReplaceDialog(owner);
  } else if (dialog->parentWidget() != owner) {
    dialog->setParent(owner, dialog->windowFlags());
  }
  // Attached before it is shown, so title, visible fields and offered texts are right when it
  // appears.
  dialog->Attach(box, replace, prompter);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  dialog->findEdit_->setFocus(Qt::OtherFocusReason);
  dialog->findEdit_->selectAll();
  return dialog;
}

FindReplaceDialog* FindReplaceDialog::Instance() { return TheDialog(); }

QString FindReplaceDialog::LastFind() { return LastFindText(); }

QString FindReplaceDialog::LastReplace() { return LastReplaceText(); }

FindReplaceDialog::FindReplaceDialog(QWidget* parent) : QDialog(parent) {
  setModal(false);
  Build();
}

void FindReplaceDialog::Build() {
  auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
  findEdit_ = new QLineEdit(this);
  findLabel->setBuddy(findEdit_);
  replaceLabel_ = new QLabel(tr("Re&place with:"), this);
  replaceEdit_ = new QLineEdit(this);
  replaceLabel_->setBuddy(replaceEdit_);
  matchCase_ = new QCheckBox(tr("Match &case"), this);
  wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);

  direction_ = new QGroupBox(tr("Direction"), this);
  up_ = new QRadioButton(tr("&Up"), direction_);
  down_ = new QRadioButton(tr("&Down"), direction_);
  down_->setChecked(true);
  auto* directionLayout = new QHBoxLayout(direction_);
  directionLayout->addWidget(up_);
  directionLayout->addWidget(down_);

  findNext_ = new QPushButton(tr("&Find Next"), this);
  replaceOne_ = new QPushButton(tr("&Replace"), this);
  replaceAll_ = new QPushButton(tr("Replace &All"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  // Enter is Find Next wherever the focus is.
  findNext_->setDefault(true);
  for (QPushButton* button : {replaceOne_, replaceAll_, cancel_}) button->setAutoDefault(false);

  auto* fields = new QGridLayout;
  fields->addWidget(findLabel, 0, 0);
  fields->addWidget(findEdit_, 0, 1);
  fields->addWidget(replaceLabel_, 1, 0);
  fields->addWidget(replaceEdit_, 1, 1);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  checks->addWidget(wholeWord_);
  checks->addWidget(matchCase_);
  checks->addStretch();
  options->addLayout(checks);
  options->addWidget(direction_);
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(options);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {findNext_, replaceOne_, replaceAll_, cancel_}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(findNext_, &QPushButton::clicked, this, [this] { Press(kDialogFindNext); });
  connect(replaceOne_, &QPushButton::clicked, this, [this] { Press(kDialogReplace); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { Press(kDialogReplaceAll); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(findEdit_, &QLineEdit::textChanged, this, &FindReplaceDialog::UpdateButtons);
}

void FindReplaceDialog::Attach(QPlainTextEdit& box, bool replace, Prompter& prompter) {
  // Dropping the watch on the previous box means that box's destruction no longer hides a dialog
  // now serving another one; box_ itself also turns null when its box goes, which Press checks.
  disconnect(boxGone_);
  box_ = &box;
  prompter_ = &prompter;
  // A box that goes away takes the dialog's work with it.
  boxGone_ = connect(&box, &QObject::destroyed, this, &QDialog::hide);
  ShowKind(replace);
  OfferTexts(replace);
  UpdateButtons();
}

void FindReplaceDialog::ShowKind(bool replace) {
  replace_ = replace;
  setWindowTitle(replace ? tr("Replace") : tr("Find"));
  replaceLabel_->setVisible(replace);
  replaceEdit_->setVisible(replace);
  replaceOne_->setVisible(replace);
  replaceAll_->setVisible(replace);
  // Only the find dialog shows a direction; DialogFlags forces down for the replace dialog.
  direction_->setVisible(!replace);
  // Refits the dialog after rows were hidden or shown.
  adjustSize();
}

void FindReplaceDialog::OfferTexts(bool replace) {
  // The selection's first line; a find field holds one line.
  const QString selected =
      box_->textCursor().selectedText().section(QChar::ParagraphSeparator, 0, 0);
  if (selected.isEmpty()) {
    findEdit_->setText(LastFindText());
    replaceEdit_->setText(LastReplaceText());
    return;
  }
  findEdit_->setText(selected);
  // The replace dialog offers the selection as both find and replace text; the find dialog keeps
  // the last replace text.
  replaceEdit_->setText(replace ? selected : LastReplaceText());
}

int FindReplaceDialog::DialogFlags(int command) const {
  int flags = command;
  if (matchCase_->isChecked()) flags |= kDialogMatchCase;
  if (wholeWord_->isChecked()) flags |= kDialogWholeWord;
  // The replace dialog has no direction: it always goes down.
  if (replace_ || down_->isChecked()) flags |= kDialogDown;
  return flags;
}

void FindReplaceDialog::Press(int command) {
  const std::optional<FindRequest> request = RequestOfDialogFlags(DialogFlags(command));
  // Nothing happens without a command, a live box, a prompter or find text; only past this check
  // are the last texts stored, so an empty find never overwrites them, and the replace text is
  // stored only from the replace dialog.
  if (!request || box_ == nullptr || prompter_ == nullptr || findEdit_->text().isEmpty()) return;
  LastFindText() = findEdit_->text();
  if (replace_) LastReplaceText() = replaceEdit_->text();
  RunFindRequest(*box_, *request, findEdit_->text(), replace_ ? replaceEdit_->text() : QString(),
                 *prompter_, maxTextBytes_);
}

void FindReplaceDialog::UpdateButtons() {
  const bool hasText = !findEdit_->text().isEmpty();
  // All three command buttons follow whether the find field holds text, hidden ones included.
  for (QPushButton* button : {findNext_, replaceOne_, replaceAll_}) button->setEnabled(hasText);
}

}  // namespace kavo::window
