/*
 * Asks for a folder with Qt's own non-native dialog, which shows folders only. The dialog starts
 * at the logical start folder converted to a host path. The chosen folder is converted back to a
 * logical path; the result is nothing on cancel, on an empty selection, or when that conversion is
 * empty.
 */
#include "tree/folder_picker.h"

#include <QFileDialog>

#include "platform/paths.h"

namespace kavo::tree {

std::optional<std::string> PickFolder(QWidget* owner, const QString& title,
                                      const std::string& startFolder) {
  QFileDialog dialog(owner, title.isEmpty() ? QString::fromLatin1(kDefaultPickerTitle) : title);
  dialog.setObjectName(QString::fromLatin1(kPickerObjectName));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  std::string start = startFolder;
  // "D:\Photos\" becomes "D:\Photos", while a drive root such as "C:\" (size 3) keeps its
  // backslash.
  if (start.ends_with('\\') && start.size() > 3) start.pop_back();
  // When there is no host path for the start folder, the dialog opens at Qt's default folder.
  if (const auto host = platform::ToHostPath(start)) {
    dialog.setDirectory(QString::fromStdString(*host));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const std::string logical =
      platform::ToLogicalPath(dialog.selectedFiles().constFirst().toStdString());
  if (logical.empty()) return std::nullopt;
  return logical;
}

}  // namespace kavo::tree
