// The player of the preview panel: video alone, or sound with its playlist above the player's
// strip. A file that cannot be played says so in the panel; nothing here may bring the window
// down (a missing codec is an error message from the player, never a crash).
#pragma once

#include <QMediaPlayer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAudioOutput;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class QTreeWidget;
class QVideoWidget;

namespace kavo::window {

class MediaView : public QWidget {
  Q_OBJECT

 public:
  explicit MediaView(QWidget* parent = nullptr);

  // Plays `hostPath`: `withList` for sound (it joins the playlist), else video alone. A file
  // already playing is not restarted.
  void Play(const QString& hostPath, bool withList);
  void Stop();
  // Fades a playing clip longer than 3 s out, `stepMs` a decibel, and stops it; anything else
  // stops at once. Then runs `then`. The volume in use before the fade comes back.
  void FadeOut(int stepMs, std::function<void()> then = {});
  bool Fading() const;
  void TogglePause();
  // Moves the position by `seconds` times the rate.
  void Skip(double seconds);
  void SetRate(double rate);
  void ToggleFullScreen();
  void SetLoop(bool loop);

  QMediaPlayer* Player() const { return player_; }
  QTreeWidget* Playlist() const { return playlist_; }
  QLabel* Problem() const { return problem_; }
  // "Pos" of the caption: "0:12 / 3:40".
  QString PositionText() const;

 signals:
  void PositionChanged(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddToPlaylist(const QString& hostPath);
  void PlayEntry(int index);
  void ShowProblem(const QString& text);
  void Ended();
  void FadeStep();
  void CancelFade();

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QTreeWidget* playlist_ = nullptr;
  QLabel* problem_ = nullptr;
  QSlider* seek_ = nullptr;
  QToolButton* playButton_ = nullptr;
  QString current_;
  QTimer* fade_ = nullptr;
  std::vector<int> fadeLevels_;
  size_t fadeNext_ = 0;
  float volumeBeforeFade_ = 1.0f;
  std::function<void()> afterFade_;
  bool loop_ = false;
};

// "m:ss" or "h:mm:ss".
QString PlayTimeText(qint64 ms);

}  // namespace kavo::window
