#include "window/file_operation_flow.h"

#include <utility>

#include "window/browser_window.h"
#include "window/item_drag.h"
#include "window/transfer_flow.h"

namespace kavo::window {

FileOperationFlow::FileOperationFlow(BrowserWindow& window) : QObject(&window), window_(window) {}

// First step: transfers go through the drop's flow until the full service replaces it.
bool FileOperationFlow::Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                                 platform::TransferMode mode) {
  TransferFlow* transfers = window_.Drags()->Transfers();
  const bool started = transfers->Transfer(
      std::move(sources), targetFolder,
      mode == platform::TransferMode::kCopy ? DropEffect::kCopy : DropEffect::kMove);
  if (started) {
    connect(transfers, &TransferFlow::Finished, this, &FileOperationFlow::Finished,
            Qt::SingleShotConnection);
  }
  return started;
}

bool FileOperationFlow::Delete(std::vector<std::string>, bool) { return false; }
bool FileOperationFlow::Undo() { return false; }
bool FileOperationFlow::CanUndo() const { return false; }
bool FileOperationFlow::Running() const { return window_.Drags()->Transfers()->Running(); }
int FileOperationFlow::Run(const FileOperationRequest&) { return 1; }

}  // namespace kavo::window
