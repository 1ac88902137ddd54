/*
 * Shows the questions a running file operation asks of the person, as modal Qt dialogs owned by
 * the window. ConflictDialog lays out the clashing name, the two items' facts and four buttons.
 * Each button calls Choose, which stores the choice and closes the dialog; Answer then combines
 * that choice with the "for all" box. DialogQuestions answers the OperationQuestions interface:
 * AskConflict runs a ConflictDialog to its end and returns its Answer. AskError runs a warning box
 * and maps the clicked button to an ErrorChoice.
 */
#include "window/conflict_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

namespace kavo::window {

namespace {

using fileops::ConflictChoice;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// For a path without a backslash, npos + 1 wraps to 0 and the whole path is the name.
QString NameOf(const std::string& path) { return Q(path.substr(path.rfind('\\') + 1)); }

QString FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return Q(slash == std::string::npos ? std::string() : path.substr(0, slash));
}

// "report.txt in D:\docs\n12.5 KB, modified 03.05.2026 10:14".
QString Describe(const fileops::ItemFacts& item) {
  // QDateTime takes milliseconds since the epoch, so the time point's duration is converted to
  // milliseconds first.
  const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(item.modified.time_since_epoch())
          .count());
  const QLocale locale;
  QString facts =
      item.isFolder ? QObject::tr("Folder") : locale.formattedDataSize(qint64(item.size));
  facts += QObject::tr(", modified %1").arg(locale.toString(modified, QLocale::ShortFormat));
  return QObject::tr("%1 in %2\n%3").arg(NameOf(item.path), FolderOf(item.path), facts);
}

}  // namespace

ConflictDialog::ConflictDialog(const fileops::Conflict& conflict, QWidget* owner) : QDialog(owner) {
  setObjectName(QLatin1String(kConflictDialogName));
  // Only two folders make a merge; a file meeting a folder, or two files, gets Replace.
  const bool folders = conflict.source.isFolder && conflict.target.isFolder;
  setWindowTitle(folders ? tr("Merge Folders") : tr("Replace or Skip"));
  auto* layout = new QVBoxLayout(this);
  const QString head = folders ? tr("The target already has a folder named \"%1\".")
                               : tr("The target already has an item named \"%1\".");
  layout->addWidget(new QLabel(head.arg(NameOf(conflict.target.path)), this));
  layout->addWidget(new QLabel(tr("Arriving:\n%1").arg(Describe(conflict.source)), this));
  layout->addWidget(new QLabel(tr("Already there:\n%1").arg(Describe(conflict.target)), this));
  forAll_ = new QCheckBox(tr("&Do this for all conflicts"), this);
  layout->addWidget(forAll_);
  auto* buttons = new QDialogButtonBox(this);
  const struct {
    QString caption;
    ConflictChoice choice;
    const char* name;
  } kButtons[] = {
      {folders ? tr("&Merge") : tr("&Replace"), ConflictChoice::kReplace, "replace"},
      {tr("&Skip"), ConflictChoice::kSkip, "skip"},
      {tr("&Keep Both"), ConflictChoice::kKeepBoth, "keepBoth"},
      {tr("S&top"), ConflictChoice::kStop, "stop"},
  };
  for (const auto& entry : kButtons) {
    QPushButton* button = buttons->addButton(entry.caption, QDialogButtonBox::ActionRole);
    button->setObjectName(QLatin1String(entry.name));
    // Only the Replace/Merge button depends on replaceAllowed; the other three are always enabled.
    button->setEnabled(entry.choice != ConflictChoice::kReplace || conflict.replaceAllowed);
    const ConflictChoice choice = entry.choice;
    // The dialog is the connection's context, so the connection ends with the dialog.
    connect(button, &QPushButton::clicked, this, [this, choice] { Choose(choice); });
  }
  layout->addWidget(buttons);
}

void ConflictDialog::Choose(ConflictChoice choice) {
  choice_ = choice;
  accept();
}

fileops::ConflictAnswer ConflictDialog::Answer() const {
  // Stop never applies to all, whatever the check box says.
  return {choice_, choice_ != ConflictChoice::kStop && forAll_->isChecked()};
}

fileops::ConflictAnswer DialogQuestions::AskConflict(const fileops::Conflict& conflict) {
  ConflictDialog dialog(conflict, owner_);
  // The exec result is ignored: Answer carries the choice, and a dialog closed without a button
  // keeps kStop.
  dialog.exec();
  return dialog.Answer();
}

fileops::ErrorChoice DialogQuestions::AskError(const std::string& path, const std::string& reason) {
  QMessageBox box(QMessageBox::Warning, QObject::tr("File Operation"),
                  QObject::tr("%1 could not be handled:\n%2").arg(Q(path), Q(reason)),
                  QMessageBox::NoButton, owner_);
  QPushButton* skip = box.addButton(QObject::tr("&Skip"), QMessageBox::AcceptRole);
  QPushButton* skipAll = box.addButton(QObject::tr("Skip &All"), QMessageBox::AcceptRole);
  // Escape, and any button that is neither Skip nor Skip All, gives kStop.
  QPushButton* stop = box.addButton(QObject::tr("S&top"), QMessageBox::RejectRole);
  box.setDefaultButton(skip);
  box.setEscapeButton(stop);
  box.exec();
  if (box.clickedButton() == skipAll) return fileops::ErrorChoice::kSkipAll;
  return box.clickedButton() == skip ? fileops::ErrorChoice::kSkip : fileops::ErrorChoice::kStop;
}

}  // namespace kavo::window
