#pragma once

// A splitter whose handle also answers a click: pressed and released without moving, it
// reports Clicked, and the window toggles the pane beside it. It remembers where the user
// last dragged it (in twips), for reopening the pane there.

#include <QSplitter>

namespace kavo::window {

class BrowserWindow;

// The preview dragged narrower than this closes.
inline constexpr int kPreviewSnapTwips = 400;

class ClickSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit ClickSplitter(QWidget* parent);

  int Remembered() const { return remembered_; }
  void Remember(int twips) { remembered_ = twips; }

 signals:
  void Clicked();

 protected:
  QSplitterHandle* createHandle() override;

 private:
  int remembered_ = 0;
};

// A click on the first splitter hides or restores the left panel; on the second it closes
// the preview or reopens it where it was last dragged to.
void ConnectSplitterClicks(BrowserWindow& window, ClickSplitter& first, ClickSplitter& second);

}  // namespace kavo::window
