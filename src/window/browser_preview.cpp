// The preview panel and the window: what the selection is becomes a preview request, the
// panel's notes go to the caption, and its Ctrl+Up / Ctrl+Down move the selection.

#include <QItemSelectionModel>
#include <QSplitter>
#include <QTreeView>

#include "accessories/memo_store.h"
#include "platform/paths.h"
#include "search/entry_comments.h"
#include "storage/text.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"
#include "window/item_view.h"
#include "window/preview_panel.h"
#include "window/selection_update.h"
#include "window/splitter_click.h"

namespace kavo::window {
namespace {

constexpr char kArchivesPrefix[] = "Archives\\";
constexpr char kNotPreviewed[] = "-=-";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// What a disk image keeps of its entry: its comment, else the facts of its listing row.
QString StoredText(BrowserWindow& window, const std::string& key) {
  const std::string comment = search::ReadEntryComment(window.Ask(), key);
  if (!comment.empty()) return Q(comment);
  const FolderListModel* model = window.ItemList()->Model();
  const std::optional<int> row = model->RowOfKey(Q(key));
  if (!row) return Q(key);
  const ListItem& item = model->Item(*row);
  QStringList lines{item.text};
  for (int column = 0; column < item.subItems.size(); ++column) {
    const QString value = item.subItems[column];
    if (value.isEmpty()) continue;
    const QString title = model->headerData(column + 1, Qt::Horizontal).toString();
    lines << (title.isEmpty() ? value : title + ": " + value);
  }
  lines << QString() << Q(key);
  return lines.join('\n');
}

// A memo's whole text, from the memo set (the row shows a name made from it).
QString MemoText(BrowserWindow& window, const std::string& key) {
  const std::string name = key.substr(key.find('\\') + 1);
  EzIO* memos = window.Lists()->Memos();
  if (memos == nullptr) return {};
  for (const accessories::Memo& memo : accessories::ListMemos(*memos)) {
    if (memo.name == name) return Q(memo.text);
  }
  return {};
}

// A memo of My Memos: its tag ends with the memo mark.
bool IsMemoItem(BrowserWindow& window, const std::string& key) {
  const FolderListModel* model = window.ItemList()->Model();
  const std::optional<int> row = model->RowOfKey(Q(key));
  return row && model->Item(*row).tag.endsWith(QLatin1Char('>') + QLatin1String(kMemoTag));
}

}  // namespace

void BrowserWindow::ConnectPreview() {
  previewPane_->SetMemoSaver([this](const QString& key, const std::string& text) {
    const std::string path = key.toStdString();
    const std::size_t cut = path.find('\\') + 1;
    const std::optional<std::string> name = Lists()->SaveMemoText(path.substr(cut), text);
    // The memo stays selected under its new name, so the panel keeps showing it.
    if (name) ItemList()->SelectKey(Q(path.substr(0, cut) + *name), true);
    return name.has_value();
  });
  connect(previewPane_, &PreviewPanel::CaptionNote, this, &BrowserWindow::SetCaptionField);
  connect(previewPane_, &PreviewPanel::StepSelection, this, [this](int step) {
    QTreeView* list = DetailsList();
    const int row = list->currentIndex().row() + step;
    if (row < 0 || row >= Items()->rowCount()) return;
    const QModelIndex next = Items()->index(row, 0);
    list->selectionModel()->setCurrentIndex(
        next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  // Dragging the splitter open shows the selection; dragging it shut stops any playing.
  connect(second_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = second_->sizes();
    if (sizes.value(1) > 0 && sizes.value(1) * kTwipsPerPixel < kPreviewSnapTwips) {
      second_->setSizes({sizes.value(0) + sizes.value(1), 0});  // snaps shut
    } else if (sizes.value(1) > 0) {
      const int offset = (sizes.value(0) - first_->sizes().value(0)) * kTwipsPerPixel;
      static_cast<ClickSplitter*>(second_)->Remember(offset);
    }
    if (!PreviewOpen()) {
      previewPane_->Clear();
    } else if (previewPane_->Kind() == PreviewKind::kNone) {
      UpdatePreview();
    }
  });
}

void BrowserWindow::UpdatePreview() {
  if (!PreviewOpen() || selection_ == nullptr) return;
  const std::string& key = selection_->SelKey();
  if (!selection_->ItemSelected() || key.empty() || key == kNotPreviewed) {
    previewPane_->Clear();
    return;
  }
  PreviewRequest request;
  request.path = Q(key);
  const SelectedKind kind = selection_->Facts().kind;
  request.memo = IsMemoItem(*this, key);
  request.inImage = text::StartsWithIgnoreCase(key, kArchivesPrefix);
  request.inZip = text::FindIgnoreCase(key, ".zip\\") != std::string::npos;
  request.folder = !request.memo && !request.inImage && !request.inZip &&
                   kind != SelectedKind::kFile;
  if (request.memo) {
    request.storedText = MemoText(*this, key);
  } else if (request.inImage) {
    request.storedText = StoredText(*this, key);
  } else if (!request.inZip) {
    if (const std::optional<std::string> host = platform::ToHostPath(key)) {
      request.hostPath = Q(*host);
    }
  }
  previewPane_->Show(request);
}

}  // namespace kavo::window
