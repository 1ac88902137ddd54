// The find and replace dialogs driven over a plain text box: finding down and up, match case
// and whole word, replacing one and all, what is offered on opening, the one shared dialog and
// its keys; offscreen, with messages and beeps going to a scripted prompter.

#include "window/find_replace_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "support/scripted_prompter.h"

using kavo::FindMode;
using kavo::kFindMatchCase;
using kavo::kFindWholeWord;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::FindReplaceDialog;
using kavo::window::FindRequest;
using kavo::window::kDialogDown;
using kavo::window::kDialogFindNext;
using kavo::window::kDialogMatchCase;
using kavo::window::kDialogReplace;
using kavo::window::kDialogReplaceAll;
using kavo::window::kDialogWholeWord;
using kavo::window::RequestOfDialogFlags;

// Registers the optional request type with Qt's meta-type system so QTest::addColumn and QFETCH
// can hold it as a column of test rows.
Q_DECLARE_METATYPE(std::optional<FindRequest>)

namespace {

// A window holding one text box, as the preview will.
struct Editor {
  // Members are set up in declaration order, so the window exists before the box is made its
  // child, and deleting the window takes the box with it.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QPlainTextEdit* box = new QPlainTextEdit(window.get());

  // The layout is parented to the window and the window is shown, so the box and the dialogs
  // opened over it are visible while a test runs.
  explicit Editor(const QString& text) {
    (new QVBoxLayout(window.get()))->addWidget(box);
    box->setPlainText(text);
    window->show();
  }

  // The anchor goes to start and the position is then moved with KeepAnchor, so Select(8, 3)
  // selects characters 8 to 10, and a length of 0 leaves a plain caret at start.
  void Select(int start, int length) {
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
  }
  int Start() const { return box->textCursor().selectionStart(); }
  // A length of 0 means nothing is selected and Start() is the caret.
  int Length() const { return box->textCursor().selectionEnd() - Start(); }
};

// Sets the dialog's choices from dialog flags (direction, match case, whole word).
void Choose(FindReplaceDialog& dialog, const QString& find, int flags) {
  // Every option is set from the flags, whether or not its bit is there, so choices left over from
  // an earlier use of the dialog carry no weight.
  dialog.FindEdit()->setText(find);
  dialog.MatchCase()->setChecked((flags & kDialogMatchCase) != 0);
  // On the next line, when the kDialogDown bit is missing the Up button is checked, so the search
  // runs up.
  dialog.WholeWord()->setChecked((flags & kDialogWholeWord) != 0);
  ((flags & kDialogDown) != 0 ? dialog.DownButton() : dialog.UpButton())->setChecked(true);
}

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies the rows that the slot
// of the same name then runs once each.
class FindReplaceDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void DialogFlagsMapOntoTheCore_data();
  void DialogFlagsMapOntoTheCore();
  void FindNextSelectsTheMatch_data();
  void FindNextSelectsTheMatch();
  void ReplaceChangesTheText_data();
  void ReplaceChangesTheText();
  void ReplaceBeyondTheBoxShowsTheMessage();
  void ReplaceAllIsOneEditToUndo();
  void OpeningOffersTheSelection_data();
  void OpeningOffersTheSelection();
  void LastTextsAreOfferedWithoutASelection();
  void SecondOpenReusesTheOneDialog();
  void EnterFindsNextAndEscapeCloses();
  void FindNextNeedsAFindText();
  void ABoxThatGoesAwayClosesTheDialog();
};

// Each row pairs the dialog's flags with the request expected from RequestOfDialogFlags: the
// option bits become the core's kFindMatchCase and kFindWholeWord, and a missing kDialogDown bit
// means up.
void FindReplaceDialogTest::DialogFlagsMapOntoTheCore_data() {
  QTest::addColumn<int>("dialogFlags");
  QTest::addColumn<std::optional<FindRequest>>("expected");
  const auto request = [](int flags, FindMode mode, bool up) {
    return std::optional<FindRequest>(FindRequest{flags, mode, up});
  };
  QTest::newRow("find next down") << (kDialogFindNext | kDialogDown)
                                  << request(0, FindMode::kFindNext, false);
  // With no kDialogDown bit, up is expected to be true.
  QTest::newRow("find next up") << kDialogFindNext << request(0, FindMode::kFindNext, true);
  QTest::newRow("match case and whole word")
      << (kDialogFindNext | kDialogDown | kDialogMatchCase | kDialogWholeWord)
      << request(kFindMatchCase | kFindWholeWord, FindMode::kFindNext, false);
  // kDialogReplace without kDialogDown still gives up false, unlike Find Next.
  QTest::newRow("replace never goes up")
      << (kDialogReplace | kDialogWholeWord) << request(kFindWholeWord, FindMode::kReplace, false);
  QTest::newRow("replace all") << (kDialogReplaceAll | kDialogDown | kDialogMatchCase)
                               << request(kFindMatchCase, FindMode::kReplaceAll, false);
  // With only options and a direction, and no command bit, the expected result is an empty
  // optional.
  QTest::newRow("closing is no command")
      << (kDialogDown | kDialogMatchCase) << std::optional<FindRequest>();
}

void FindReplaceDialogTest::DialogFlagsMapOntoTheCore() {
  QFETCH(int, dialogFlags);
  QFETCH(std::optional<FindRequest>, expected);
  QVERIFY(RequestOfDialogFlags(dialogFlags) == expected);
}

// Columns: the text, the selection before the search, the text to find, the dialog flags, the
// selection expected after Find Next, and how many beeps the prompter is expected to record.
void FindReplaceDialogTest::FindNextSelectsTheMatch_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("find");
  QTest::addColumn<int>("flags");
  QTest::addColumn<int>("foundStart");
  QTest::addColumn<int>("foundLength");
  QTest::addColumn<int>("beeps");
  // The three matches of "one" start at 0, 8 and 18, and the text is 21 characters long.
  const QString three = QStringLiteral("one two one three one");
  const int down = kDialogDown;
  // With the caret at 0, the match at 0 is passed over and the one at 8 is selected.
  QTest::newRow("down moves past the caret") << three << 0 << 0 << "one" << down << 8 << 3 << 0;
  QTest::newRow("down from a match") << three << 8 << 3 << "one" << down << 18 << 3 << 0;
  // From the last match at 18 nothing is left going down, so one beep is expected and the caret
  // goes to 0 with nothing selected.
  QTest::newRow("down past the last beeps, caret to start")
      << three << 18 << 3 << "one" << down << 0 << 0 << 1;
  // From the caret at the end (21), searching up finds the last match at 18.
  QTest::newRow("up from the end") << three << 21 << 0 << "one" << 0 << 18 << 3 << 0;
  QTest::newRow("up from a match") << three << 18 << 3 << "one" << 0 << 8 << 3 << 0;
  QTest::newRow("up reaches the start") << three << 8 << 3 << "one" << 0 << 0 << 3 << 0;
  QTest::newRow("up before the first beeps") << three << 0 << 3 << "one" << 0 << 0 << 0 << 1;
  // Case ignored: "Abc" at 1 matches "abc"; with match case the next row skips it and finds 5.
  QTest::newRow("case ignored") << "xAbc abc" << 0 << 0 << "abc" << down << 1 << 3 << 0;
  QTest::newRow("match case down")
      << "xAbc abc" << 0 << 0 << "abc" << (down | kDialogMatchCase) << 5 << 3 << 0;
  // Searching up from the end (15) with match case, the lower-case match at 12 is expected, not
  // "ABC" at 8.
  QTest::newRow("match case up") << "ABC abc ABC abc" << 15 << 0 << "abc" << kDialogMatchCase << 12
                                 << 3 << 0;
  // "cat" is at 7 to 9 with blanks at 6 and 10, so a whole-word match selects 6 to 10, a length of
  // 5 that includes both blanks.
  QTest::newRow("whole word takes the blanks")
      << "concat cat end" << 0 << 0 << "cat" << (down | kDialogWholeWord) << 6 << 5 << 0;
  QTest::newRow("whole word up") << "concat cat end" << 14 << 0 << "cat" << kDialogWholeWord << 6
                                 << 5 << 0;
  // "cat" appears only inside "concat" and "catalog", so whole word finds nothing and beeps.
  QTest::newRow("whole word not in a word")
      << "concat catalog" << 0 << 0 << "cat" << (down | kDialogWholeWord) << 0 << 0 << 1;
  QTest::newRow("not found") << "one two" << 4 << 0 << "zzz" << down << 0 << 0 << 1;
  // Positions count QString characters, so é is one: x sits at 2 and 6.
  QTest::newRow("after two-byte letters")
      << QStringLiteral("é x é x") << 2 << 1 << "x" << down << 6 << 1 << 0;
  // Up from the x at 6 with "X" finds the x at 2, case ignored.
  QTest::newRow("up over two-byte letters")
      << QStringLiteral("ä x ä x") << 6 << 1 << "X" << 0 << 2 << 1 << 0;
  // The emoji takes two characters, a surrogate pair, so the x's sit at 3 and 8.
  QTest::newRow("after a surrogate pair")
      << QStringLiteral("😀 x 😀 x") << 3 << 1 << "x" << down << 8 << 1 << 0;
  // Ä and ä fold together; the match at 0 is under the caret and passed over, so 6 is expected.
  QTest::newRow("letters beyond ASCII fold")
      << QStringLiteral("Ärger ärger") << 0 << 0 << QStringLiteral("ÄRGER") << down << 6 << 5 << 0;
  // Each newline counts as one character: "a\nb\nab" has b at 2 and 5.
  QTest::newRow("across lines") << "a\nb\nab" << 2 << 1 << "b" << down << 5 << 1 << 0;
}

void FindReplaceDialogTest::FindNextSelectsTheMatch() {
  QFETCH(QString, text);
  QFETCH(int, start);
  QFETCH(int, length);
  QFETCH(QString, find);
  QFETCH(int, flags);
  QFETCH(int, foundStart);
  QFETCH(int, foundLength);
  QFETCH(int, beeps);
  Editor editor(text);
  editor.Select(start, length);
  ScriptedPrompter prompter;
  // The false argument asks for the find dialog rather than the replace dialog.
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, false, prompter);
  Choose(*dialog, find, flags);
  dialog->FindNextButton()->click();
  QCOMPARE(editor.Start(), foundStart);
  QCOMPARE(editor.Length(), foundLength);
  QCOMPARE(prompter.beeps, beeps);
  // No message is expected; a failed search is told only by a beep.
  QVERIFY(prompter.shown.empty());
  QCOMPARE(editor.box->toPlainText(), text);
}

// The caret column is where the caret is expected after the command; every row expects nothing
// selected afterwards.
void FindReplaceDialogTest::ReplaceChangesTheText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("find");
  QTest::addColumn<QString>("replace");
  QTest::addColumn<int>("flags");  // the command and the options
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("caret");
  QTest::addColumn<int>("beeps");
  const int one = kDialogReplace;
  const int all = kDialogReplaceAll;
  // The selected "one" at 0 to 2 is replaced by "1", and the caret ends just after it, at 1.
  QTest::newRow("the selected match") << "one two one" << 0 << 3 << "one"
                                      << "1" << one << "1 two one" << 1 << 0;
  // From the caret at 4 the match at 8 is replaced, and the caret lands at 8 + 1 = 9.
  QTest::newRow("the next match from the caret") << "one two one" << 4 << 0 << "one"
                                                 << "1" << one << "one two 1" << 9 << 0;
  QTest::newRow("one, nothing found") << "one two" << 0 << 0 << "zzz"
                                      << "1" << one << "one two" << 0 << 1;
  QTest::newRow("one, case ignored") << "One one" << 0 << 0 << "one"
                                     << "x" << one << "x one" << 1 << 0;
  // With match case, "One" at 0 is skipped and "one" at 4 becomes "x", so the caret is expected at
  // 5.
  QTest::newRow("one, match case") << "One one" << 0 << 0 << "one"
                                   << "x" << (one | kDialogMatchCase) << "One x" << 5 << 0;
  // "one" at 3 becomes "ü", one character, so the caret is expected at 4.
  QTest::newRow("one, after two-byte letters")
      << QStringLiteral("éé one") << 0 << 0 << "one" << QStringLiteral("ü") << one
      << QStringLiteral("éé ü") << 4 << 0;
  // Replace All rows expect the caret at 0 afterwards, whatever the selection was before.
  QTest::newRow("all, every one") << "a-a-a" << 0 << 0 << "a"
                                  << "bb" << all << "bb-bb-bb" << 0 << 0;
  QTest::newRow("all, whole words only")
      << "cat cat cat" << 0 << 0 << "cat"
      << "dog" << (all | kDialogWholeWord) << "cat dog cat" << 0 << 0;
  QTest::newRow("all, match case") << "Cat cat CAT" << 0 << 0 << "cat"
                                   << "dog" << (all | kDialogMatchCase) << "Cat dog CAT" << 0 << 0;
  QTest::newRow("all, case ignored") << "Cat cat CAT" << 0 << 0 << "cat"
                                     << "dog" << all << "dog dog dog" << 0 << 0;
  QTest::newRow("all, across lines") << "x\ny\nx" << 0 << 0 << "x"
                                     << "zz" << all << "zz\ny\nzz" << 0 << 0;
  // "Ä" finds the lower-case "ä" as well, and each is replaced by a two-character surrogate pair.
  QTest::newRow("all, into a surrogate pair")
      << QStringLiteral("ä ä") << 2 << 0 << QStringLiteral("Ä") << QStringLiteral("😀") << all
      << QStringLiteral("😀 😀") << 0 << 0;
  // Both emoji start with the same high surrogate, yet each whole pair is replaced.
  QTest::newRow("all, a pair for a pair of the same lead")
      << QStringLiteral("😀 x 😀") << 0 << 0 << QStringLiteral("😀") << QStringLiteral("😁") << all
      << QStringLiteral("😁 x 😁") << 0 << 0;
  // When Replace All finds nothing it does not beep, unlike Replace.
  QTest::newRow("all, none there") << "abc" << 1 << 0 << "q"
                                   << "r" << all << "abc" << 0 << 0;
}

void FindReplaceDialogTest::ReplaceChangesTheText() {
  QFETCH(QString, text);
  QFETCH(int, start);
  QFETCH(int, length);
  QFETCH(QString, find);
  QFETCH(QString, replace);
  QFETCH(int, flags);
  QFETCH(QString, expected);
  QFETCH(int, caret);
  QFETCH(int, beeps);
  Editor editor(text);
  editor.Select(start, length);
  ScriptedPrompter prompter;
  // The true argument opens the replace dialog.
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, true, prompter);
  Choose(*dialog, find, flags);
  // Replace All is clicked when the flags carry its bit, otherwise Replace.
  dialog->ReplaceEdit()->setText(replace);
  ((flags & kDialogReplaceAll) != 0 ? dialog->ReplaceAllButton() : dialog->ReplaceButton())
      ->click();
  QCOMPARE(editor.box->toPlainText(), expected);
  QCOMPARE(editor.Start(), caret);
  QCOMPARE(editor.Length(), 0);
  QCOMPARE(prompter.beeps, beeps);
  QVERIFY(prompter.shown.empty());
}

// A text that would outgrow the box is refused with the core's message and left as it was.
void FindReplaceDialogTest::ReplaceBeyondTheBoxShowsTheMessage() {
  // Iterates over pointers to the two button accessors, so each button is run against a fresh
  // editor and prompter.
  for (QPushButton* (FindReplaceDialog::*button)() const :
       {&FindReplaceDialog::ReplaceButton, &FindReplaceDialog::ReplaceAllButton}) {
    Editor editor(QStringLiteral("ab ab"));
    ScriptedPrompter prompter;
    FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, true, prompter);
    // The text is 5 characters; replacing one "ab" with "abcd" makes 7 and replacing both makes 9,
    // so a limit of 6 refuses both.
    dialog->SetTextLimit(6);
    Choose(*dialog, QStringLiteral("ab"), kDialogDown);
    dialog->ReplaceEdit()->setText(QStringLiteral("abcd"));
    (dialog->*button)()->click();
    QCOMPARE(editor.box->toPlainText(), QStringLiteral("ab ab"));
    QCOMPARE(prompter.shown.size(), std::size_t{1});
    QCOMPARE(prompter.shown[0].text,
             std::string("This file is too large to support this operation."));
    // The limit is lifted again because Show hands back the one dialog, so the next pass and later
    // tests would otherwise keep it.
    dialog->SetTextLimit(kavo::kNoTextLimit);
  }
}

// Replace All edits the box rather than loading a new text, so one undo brings the old back.
void FindReplaceDialogTest::ReplaceAllIsOneEditToUndo() {
  // "keep" appears three times across two lines, so one undo must revert every replacement at
  // once.
  const QString text = QStringLiteral("keep a, keep b\nand keep c");
  Editor editor(text);
  ScriptedPrompter prompter;
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, true, prompter);
  Choose(*dialog, QStringLiteral("keep"), kDialogDown);
  dialog->ReplaceEdit()->setText(QStringLiteral("hold"));
  dialog->ReplaceAllButton()->click();
  QCOMPARE(editor.box->toPlainText(), QStringLiteral("hold a, hold b\nand hold c"));
  editor.box->undo();
  QCOMPARE(editor.box->toPlainText(), text);
}

// The selection always starts at 0; length is how far it runs.
void FindReplaceDialogTest::OpeningOffersTheSelection_data() {
  QTest::addColumn<bool>("replace");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("offeredFind");
  QTest::addColumn<QString>("offeredReplace");
  QTest::newRow("replace dialog") << true << "abc def" << 3 << "abc"
                                  << "abc";
  // The find dialog is expected to leave the replace text empty.
  QTest::newRow("find dialog") << false << "abc def" << 3 << "abc"
                               << "";
  // A selection over "abc\ndef" offers only its first line.
  QTest::newRow("first line of several") << true << "abc\ndef" << 7 << "abc"
                                         << "abc";
}

void FindReplaceDialogTest::OpeningOffersTheSelection() {
  QFETCH(bool, replace);
  QFETCH(QString, text);
  QFETCH(int, length);
  QFETCH(QString, offeredFind);
  QFETCH(QString, offeredReplace);
  Editor editor(text);
  editor.Select(0, length);
  ScriptedPrompter prompter;
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, replace, prompter);
  QCOMPARE(dialog->FindEdit()->text(), offeredFind);
  // The replace text is checked only for the replace dialog, where that field is shown.
  if (replace) QCOMPARE(dialog->ReplaceEdit()->text(), offeredReplace);
  QCOMPARE(dialog->IsReplace(), replace);
  QCOMPARE(dialog->ReplaceEdit()->isVisible(), replace);
  QCOMPARE(dialog->ReplaceAllButton()->isVisible(), replace);
  // The Up button shows only in the find dialog, since replacing always runs down.
  QCOMPARE(dialog->UpButton()->isVisible(), !replace);
}

// The last texts searched for are kept for the whole process, even across boxes.
void FindReplaceDialogTest::LastTextsAreOfferedWithoutASelection() {
  // The prompter is declared outside the block so it outlives the first editor, which is destroyed
  // at the closing brace before the second box is opened.
  ScriptedPrompter prompter;
  {
    Editor first(QStringLiteral("one two"));
    FindReplaceDialog* dialog = FindReplaceDialog::Show(*first.box, true, prompter);
    Choose(*dialog, QStringLiteral("two"), kDialogDown);
    dialog->ReplaceEdit()->setText(QStringLiteral("2"));
    dialog->ReplaceButton()->click();
    QCOMPARE(first.box->toPlainText(), QStringLiteral("one 2"));
  }
  Editor second(QStringLiteral("nothing selected"));
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*second.box, true, prompter);
  // The second box has nothing selected, so the texts from the first box's search are offered.
  QCOMPARE(dialog->FindEdit()->text(), QStringLiteral("two"));
  QCOMPARE(dialog->ReplaceEdit()->text(), QStringLiteral("2"));
  QCOMPARE(FindReplaceDialog::LastFind(), QStringLiteral("two"));
}

// One dialog at a time: opening again takes the open one over, for another kind or box.
void FindReplaceDialogTest::SecondOpenReusesTheOneDialog() {
  Editor first(QStringLiteral("one two one"));
  Editor second(QStringLiteral("two one"));
  ScriptedPrompter prompter;
  FindReplaceDialog* find = FindReplaceDialog::Show(*first.box, false, prompter);
  // A second Show on the same box returns the same dialog, now switched to replace.
  FindReplaceDialog* replace = FindReplaceDialog::Show(*first.box, true, prompter);
  QCOMPARE(replace, find);
  QVERIFY(replace->IsReplace());
  // The dialog is expected to be the only one under the first window.
  QCOMPARE(first.window->findChildren<FindReplaceDialog*>().size(), qsizetype{1});

  FindReplaceDialog* other = FindReplaceDialog::Show(*second.box, false, prompter);
  QCOMPARE(other, find);
  QCOMPARE(other->Box(), second.box);
  // After Show is called for the second box, the first window is expected to hold no dialog.
  QVERIFY(first.window->findChildren<FindReplaceDialog*>().isEmpty());
  Choose(*other, QStringLiteral("one"), kDialogDown);
  other->FindNextButton()->click();
  // In "two one" the caret starts at 0, so "one" at 4 is found; the first box keeps no selection.
  QCOMPARE(second.Start(), 4);
  QCOMPARE(first.Length(), 0);
}

void FindReplaceDialogTest::EnterFindsNextAndEscapeCloses() {
  Editor editor(QStringLiteral("one two one"));
  ScriptedPrompter prompter;
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, true, prompter);
  Choose(*dialog, QStringLiteral("one"), kDialogDown);
  dialog->ReplaceEdit()->setText(QStringLiteral("1"));
  // Return in the replace field runs Find Next, not Replace: from the caret at 0 it selects "one"
  // at 8.
  QTest::keyClick(dialog->ReplaceEdit(), Qt::Key_Return);
  QCOMPARE(editor.Start(), 8);
  QCOMPARE(editor.Length(), 3);
  QCOMPARE(editor.box->toPlainText(), QStringLiteral("one two one"));  // found, not replaced
  QVERIFY(dialog->isVisible());
  // Escape hides the dialog; the same pointer is still used after it, so the dialog is not
  // destroyed.
  QTest::keyClick(dialog->FindEdit(), Qt::Key_Escape);
  QVERIFY(!dialog->isVisible());

  // Opening again shows the hidden dialog, so the old pointer sees it visible.
  FindReplaceDialog::Show(*editor.box, false, prompter);
  QVERIFY(dialog->isVisible());
  dialog->CancelButton()->click();
  QVERIFY(!dialog->isVisible());
}

void FindReplaceDialogTest::FindNextNeedsAFindText() {
  Editor editor(QStringLiteral("one"));
  ScriptedPrompter prompter;
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*editor.box, true, prompter);
  // The field is cleared because opening may offer the last text searched for, kept from an
  // earlier test.
  dialog->FindEdit()->clear();
  QVERIFY(!dialog->FindNextButton()->isEnabled());
  QVERIFY(!dialog->ReplaceAllButton()->isEnabled());
  // Return with an empty find text is expected to do nothing, not even beep.
  QTest::keyClick(dialog->FindEdit(), Qt::Key_Return);
  QCOMPARE(prompter.beeps, 0);
  dialog->FindEdit()->setText(QStringLiteral("o"));
  QVERIFY(dialog->FindNextButton()->isEnabled());
  QVERIFY(dialog->ReplaceButton()->isEnabled());
}

void FindReplaceDialogTest::ABoxThatGoesAwayClosesTheDialog() {
  QWidget owner;
  ScriptedPrompter prompter;
  // The box is a child of owner, which stays alive, so only the box goes away.
  auto* box = new QPlainTextEdit(QStringLiteral("one one"), &owner);
  owner.show();
  FindReplaceDialog* dialog = FindReplaceDialog::Show(*box, false, prompter);
  // The dialog survives the box's deletion; it is expected to hide and forget the box.
  delete box;
  QVERIFY(!dialog->isVisible());
  QCOMPARE(dialog->Box(), nullptr);
  dialog->FindEdit()->setText(QStringLiteral("one"));
  dialog->FindNextButton()->click();  // no box: nothing happens
  QCOMPARE(prompter.beeps, 0);
}

// QTEST_MAIN supplies main, creating the application and running every test slot; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(FindReplaceDialogTest)
#include "find_replace_dialog_test.moc"
