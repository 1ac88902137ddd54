/*
 * Plays one audio or video file at a time in the preview panel, through a QMediaPlayer whose audio
 * goes to a QAudioOutput and whose video goes to a QVideoWidget, both owned by the view. Sound
 * files gather in a playlist tree keyed by host path, which is held in column 0's UserRole.
 * current_ holds the path loaded into the player and ties together the playlist selection, the
 * advance at end of media and the length display. Picking another entry from the list first fades
 * the playing one out on a timer. Play, Stop and CancelFade keep the fade state and the saved
 * volume consistent, and player errors or invalid media become text in the problem label.
 */
#include "window/preview_media.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaMetaData>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "window/core/volume_fade.h"
#include "window/item_icons.h"
#include "window/title_tip.h"

namespace kavo::window {
namespace {

// Pixels for the Length column; the Title column stretches over the rest.
constexpr int kLengthColumnWidth = 60;
// Seconds per Left/Right key; Page Up and Page Down skip ten times this, 30 s.
constexpr double kKeySkipSeconds = 3;
// Rate change per Shift+Left or Shift+Right press.
constexpr double kRateStep = 0.1;

}  // namespace

// Negative input counts as 0. Example: 220000 ms is 220 s with no hours, minutes 3 unpadded,
// giving "3:40". Example: 3725000 ms is 3725 s, which is 1 hour; minutes are (3725 / 60) % 60 = 2,
// padded to "02", and seconds are 5, giving "1:02:05".
QString PlayTimeText(qint64 ms) {
  const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
  const qint64 hours = seconds / 3600;
  const QString minutesSeconds = QStringLiteral("%1:%2")
                                     .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60,
                                          hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return hours > 0 ? QString::number(hours) + ':' + minutesSeconds : minutesSeconds;
}

MediaView::MediaView(QWidget* parent) : QWidget(parent) {
  setObjectName("previewMedia");
  setFocusPolicy(Qt::StrongFocus);
  player_ = new QMediaPlayer(this);
  audio_ = new QAudioOutput(this);
  player_->setAudioOutput(audio_);
  video_ = new QVideoWidget(this);
  player_->setVideoOutput(video_);

  playlist_ = new QTreeWidget(this);
  playlist_->setObjectName("previewPlaylist");
  playlist_->setHeaderLabels({tr("Title"), tr("Length")});
  playlist_->setRootIsDecorated(false);
  playlist_->header()->setStretchLastSection(false);
  playlist_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  playlist_->setColumnWidth(1, kLengthColumnWidth);
  // Another entry chosen while one plays: the playing one fades out first.
  connect(playlist_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const QString path = item->data(0, Qt::UserRole).toString();
    // The entry already current goes straight to Play. It keeps playing if it plays; if it is
    // paused or stopped, Play reloads the source and it starts from the beginning.
    if (path == current_) {
      Play(path, true);
      return;
    }
    FadeOut(kPlaylistFadeStepMs, [this, path] { Play(path, true); });
  });
  fade_ = new QTimer(this);
  connect(fade_, &QTimer::timeout, this, &MediaView::FadeStep);

  problem_ = new QLabel(this);
  problem_->setObjectName("previewMediaProblem");
  problem_->setWordWrap(true);
  problem_->setAlignment(Qt::AlignCenter);
  problem_->hide();

  playButton_ = new QToolButton(this);
  playButton_->setIcon(ThemeIcon({"media-playback-start"}));
  playButton_->setToolTip(tr("Play or pause (Space)"));
  connect(playButton_, &QToolButton::clicked, this, &MediaView::TogglePause);
  seek_ = new QSlider(Qt::Horizontal, this);
  // Only user drags move the playback position; the setValue calls below do not emit sliderMoved.
  connect(seek_, &QSlider::sliderMoved, player_, &QMediaPlayer::setPosition);

  auto* strip = new QHBoxLayout;
  strip->addWidget(playButton_);
  strip->addWidget(seek_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(playlist_, 1);
  layout->addWidget(video_, 1);
  layout->addWidget(problem_, 1);
  layout->addLayout(strip);

  connect(player_, &QMediaPlayer::durationChanged, seek_, [this](qint64 ms) {
    // The slider works in milliseconds, the same unit as position and duration.
    seek_->setRange(0, static_cast<int>(ms));
  });
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
    // While the user holds the slider its handle is left alone, so playback does not pull the drag
    // back.
    if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(ms));
    emit PositionChanged(PositionText());
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](auto state) {
    playButton_->setIcon(ThemeIcon({state == QMediaPlayer::PlayingState ? "media-playback-pause"
                                                                        : "media-playback-start"}));
  });
  connect(player_, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error, const QString& text) {
            ShowProblem(tr("This file cannot be played: %1").arg(text));
          });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](auto status) {
    // EndOfMedia may loop or advance the playlist; InvalidMedia shows a text instead of the video.
    if (status == QMediaPlayer::EndOfMedia) Ended();
    if (status == QMediaPlayer::InvalidMedia) ShowProblem(tr("This file cannot be played."));
    if (status == QMediaPlayer::LoadedMedia) {
      // The length shows in the playlist once it is known.
      for (int i = 0; i < playlist_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = playlist_->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() != current_) continue;
        item->setText(1, PlayTimeText(player_->duration()) + ' ');
        const QString title = player_->metaData().stringValue(QMediaMetaData::Title);
        const QString author = player_->metaData().stringValue(QMediaMetaData::ContributingArtist);
        // The playlist tooltip is set only when the file carries a title tag, with the
        // contributing artist alongside.
        if (!title.isEmpty()) SetTitleTip(playlist_, title, author, TipIcon::kNone);
      }
    }
  });
}

// Duplicates by host path are ignored, so replaying a file keeps one entry. The title is
// completeBaseName, so "live.set.mp3" shows as "live.set"; the length stays empty until
// LoadedMedia fills it.
void MediaView::AddToPlaylist(const QString& hostPath) {
  for (int i = 0; i < playlist_->topLevelItemCount(); ++i) {
    if (playlist_->topLevelItem(i)->data(0, Qt::UserRole).toString() == hostPath) return;
  }
  auto* item = new QTreeWidgetItem(playlist_, {QFileInfo(hostPath).completeBaseName(), QString()});
  item->setData(0, Qt::UserRole, hostPath);
}

void MediaView::Play(const QString& hostPath, bool withList) {
  // A fade still running is cancelled first, so its callback cannot stop this new clip later, and
  // the saved volume comes back.
  CancelFade();
  playlist_->setVisible(withList);
  video_->setVisible(!withList);
  problem_->hide();
  if (withList) AddToPlaylist(hostPath);
  const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
  // If the same path is already playing, only the visibility set above changes. A paused or
  // stopped same path falls through and is reloaded from the start.
  if (hostPath == current_ && playing) return;
  current_ = hostPath;
  player_->setSource(QUrl::fromLocalFile(hostPath));
  player_->play();
  // The selection follows the playing entry. A video is not added to the list, so nothing is
  // selected for it.
  for (int i = 0; i < playlist_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = playlist_->topLevelItem(i);
    item->setSelected(item->data(0, Qt::UserRole).toString() == hostPath);
  }
}

// An index past the end gives a null item and does nothing.
void MediaView::PlayEntry(int index) {
  if (QTreeWidgetItem* item = playlist_->topLevelItem(index)) {
    Play(item->data(0, Qt::UserRole).toString(), true);
  }
}

void MediaView::Ended() {
  // Looping takes precedence over the playlist: the same clip restarts at 0.
  if (loop_) {
    player_->setPosition(0);
    player_->play();
    return;
  }
  // Only sound, with its playlist visible, advances. The loop stops one entry short of the end, so
  // the last entry, or a current_ not in the list, ends playback there.
  if (!playlist_->isVisible()) return;
  for (int i = 0; i + 1 < playlist_->topLevelItemCount(); ++i) {
    if (playlist_->topLevelItem(i)->data(0, Qt::UserRole).toString() == current_) {
      PlayEntry(i + 1);
      return;
    }
  }
}

// The playlist keeps its visibility, so a sound file that fails still shows its list.
void MediaView::ShowProblem(const QString& text) {
  problem_->setText(text);
  problem_->show();
  video_->hide();
}

void MediaView::FadeOut(int stepMs, std::function<void()> then) {
  // Only a playing clip longer than kFadeShortestClipMs is faded. Otherwise, or when stepMs is 0
  // or less, the level list stays empty.
  const bool audible = player_->playbackState() == QMediaPlayer::PlayingState &&
                       player_->duration() > kFadeShortestClipMs;
  // The volume is saved only when no fade is running. Otherwise a second FadeOut during a fade
  // would remember the half-faded level as the one to restore.
  if (!Fading()) volumeBeforeFade_ = audio_->volume();
  fade_->stop();
  // A newer request replaces the pending callback; the earlier one is dropped without running.
  afterFade_ = std::move(then);
  fadeLevels_ = audible && stepMs > 0 ? FadeLevels(CentibelsOf(audio_->volume()))
                                      : std::vector<int>();
  fadeNext_ = 0;
  // With no levels, FadeStep runs at once, so the clip stops and `then` runs before FadeOut
  // returns.
  if (fadeLevels_.empty()) {
    FadeStep();
    return;
  }
  fade_->start(stepMs);
}

bool MediaView::Fading() const { return fade_->isActive(); }

void MediaView::FadeStep() {
  // Each timer tick applies the next level, converted to a linear volume. The tick after the last
  // level finishes the fade.
  if (fadeNext_ < fadeLevels_.size()) {
    audio_->setVolume(static_cast<float>(LinearVolume(fadeLevels_[fadeNext_++])));
    return;
  }
  // The timer stops before Stop(), so the CancelFade inside Stop sees no fade running and leaves
  // afterFade_ in place for the call below.
  fade_->stop();
  Stop();
  audio_->setVolume(volumeBeforeFade_);
  // The callback is moved out before it is called, so afterFade_ is already empty, and a callback
  // that starts a new fade installs its own.
  if (std::function<void()> then = std::move(afterFade_)) then();
}

// Whoever plays or stops now overrides a fade still running, and its volume comes back.
void MediaView::CancelFade() {
  if (!Fading()) return;
  fade_->stop();
  afterFade_ = {};
  audio_->setVolume(volumeBeforeFade_);
}

void MediaView::Stop() {
  CancelFade();
  player_->stop();
  // An empty source releases the file. Clearing current_ makes the next Play of the same path load
  // it anew.
  player_->setSource(QUrl());
  current_.clear();
}

void MediaView::TogglePause() {
  // Both paused and stopped states resume with play().
  if (player_->playbackState() == QMediaPlayer::PlayingState) {
    player_->pause();
  } else {
    player_->play();
  }
}

void MediaView::Skip(double seconds) {
  // Example: Skip(3) at rate 1.5 moves 4500 ms. A target before 0 is held at 0; no upper bound is
  // applied here.
  const double ms = seconds * 1000 * player_->playbackRate();
  player_->setPosition(std::max<qint64>(0, player_->position() + static_cast<qint64>(ms)));
}

// Example: Shift+Left at rate 0.1 asks for 0.0, and the clamp keeps it at 0.1; the top rate is
// 4.0.
void MediaView::SetRate(double rate) { player_->setPlaybackRate(std::clamp(rate, 0.1, 4.0)); }

void MediaView::ToggleFullScreen() { video_->setFullScreen(!video_->isFullScreen()); }

void MediaView::SetLoop(bool loop) { loop_ = loop; }

QString MediaView::PositionText() const {
  return PlayTimeText(player_->position()) + " / " + PlayTimeText(player_->duration());
}

void MediaView::keyPressEvent(QKeyEvent* event) {
  // Shift turns Left and Right into rate changes instead of skips.
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Space:
      TogglePause();
      return;
    case Qt::Key_Home:
      player_->setPosition(0);
      return;
    case Qt::Key_Left:
      shift ? SetRate(player_->playbackRate() - kRateStep) : Skip(-kKeySkipSeconds);
      return;
    case Qt::Key_Right:
      shift ? SetRate(player_->playbackRate() + kRateStep) : Skip(kKeySkipSeconds);
      return;
    case Qt::Key_PageUp:
      Skip(-10 * kKeySkipSeconds);
      return;
    case Qt::Key_PageDown:
      Skip(10 * kKeySkipSeconds);
      return;
    case Qt::Key_Escape:
      // Escape only leaves full screen, and it is not passed on even when the video is not full
      // screen.
      if (video_->isFullScreen()) video_->setFullScreen(false);
      return;
    default:
      // Other keys go to the base class, which hands them on to the parent.
      QWidget::keyPressEvent(event);
  }
}

}  // namespace kavo::window
