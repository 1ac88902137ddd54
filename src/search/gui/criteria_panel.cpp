/*
 * Builds three criterion sections, each a clickable bold label above a frame with two boxes, and
 * keeps their on state, box texts and signals in step. Label presses reach eventFilter, which
 * toggles a section or opens its recent-date menu. Box edits reach BoxChanged, the size boxes
 * first through OnSizeEdited. filling_ is raised while the panel writes boxes itself, so one
 * Changed covers the whole change.
 */
#include "search/gui/criteria_panel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <string>

#include "search/gui/criteria_panel_layout.h"
#include "window/list_menu.h"

namespace kavo::search::gui {
namespace {

// Their positions are the RecentSpan values: the menu handler casts the index of the matching
// caption to RecentSpan.
constexpr std::array<const char*, 3> kRecentCaptions{"Modified Within a Day From Now",
                                                     "Modified Within a Week From Now",
                                                     "Modified Within a Year From Now"};
// Object index of the at-least size box; the size section in the constructor gets indexes 5 and 6.
constexpr int kAtLeastBox = 5;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string S(const QLineEdit* box) { return box->text().toStdString(); }

// A click in a date box selects the day, the month or the year around the caret.
class DateBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Runs after the base class has placed the caret, so cursorPosition is where the click landed.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || hasSelectedText()) return;  // a dragged selection
    const TextSelection part = DatePartAt(text().toStdString(), cursorPosition());
    setSelection(static_cast<int>(part.start), static_cast<int>(part.length));
  }
};

std::chrono::year_month_day SpanStart(std::chrono::year_month_day today, RecentSpan span) {
  using std::chrono::days;
  using std::chrono::sys_days;
  switch (span) {
    case RecentSpan::kDay:
      // Day steps go through sys_days, so crossing the start of a month or year still gives a
      // valid date.
      return sys_days(today) - days(1);
    case RecentSpan::kWeek:
      return sys_days(today) - days(kDaysInWeek);
    case RecentSpan::kYear:
      break;
  }
  // Year arithmetic keeps month and day, so unlike the day steps above it can produce a date that
  // does not exist.
  const std::chrono::year_month_day yearAgo = today - std::chrono::years(1);
  if (yearAgo.ok()) return yearAgo;
  // 29 February a year back: the last day of that February.
  return std::chrono::year_month_day_last(yearAgo.year(),
                                          std::chrono::month_day_last(yearAgo.month()));
}

std::string RecentMenuText() {
  std::string text;
  for (const char* caption : kRecentCaptions) text += std::string(caption) + "|";
  return text;
}

}  // namespace

CriteriaPanel::CriteriaPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kCriteriaSpacing);
  // Sections are added to the layout top to bottom in this order. The size indexes 5 and 6 are
  // what MakeSizeBox compares with kAtLeastBox.
  MakeSection(Criterion::kPhrase, "phraseLabel", {"or word", "and excluding"}, {0, 1});
  MakeSection(Criterion::kSize, "sizeLabel", {"at least", "at most"}, {5, 6});
  MakeSection(Criterion::kDate, "dateLabel", {"between", "and"}, {10, 11});
  layout->addStretch();
}

void CriteriaPanel::MakeSection(Criterion criterion, const char* labelName,
                                const std::array<const char*, 2>& captions,
                                const std::array<int, 2>& indexes) {
  Section& section = Of(criterion);
  section.label = new QLabel(Q(CriterionCaption(criterion, false)), this);
  section.label->setObjectName(labelName);
  section.label->setCursor(Qt::PointingHandCursor);
  QFont heading = section.label->font();
  heading.setBold(true);
  section.label->setFont(heading);
  // The panel filters the label's presses to toggle it or open its menu, and each box's keys to
  // turn Enter into a search.
  section.label->installEventFilter(this);
  section.frame = new QFrame(this);
  auto* grid = new QGridLayout(section.frame);
  grid->setContentsMargins(kCriteriaBoxIndent, 0, 0, 0);
  grid->setVerticalSpacing(kCriteriaSpacing);
  for (int i = 0; i < 2; ++i) {
    QLineEdit* box =
        criterion == Criterion::kDate ? new DateBox(section.frame) : new QLineEdit(section.frame);
    box->setObjectName(QStringLiteral("box%1").arg(indexes[i]));
    box->installEventFilter(this);
    section.boxes[i] = box;
    // Caption in row 2*i and box in row 2*i+1, so for i = 1 they take rows 2 and 3, each caption
    // above its box.
    grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), section.frame), 2 * i, 0);
    // A size box sits in a row with its spin arrows, so the grid gets that row instead of the bare
    // box.
    QWidget* field = criterion == Criterion::kSize ? MakeSizeBox(box, indexes[i]) : box;
    grid->addWidget(field, 2 * i + 1, 0);
    ConnectBox(criterion, box, i == 1);
  }
  section.frame->hide();
  section.slide = new QPropertyAnimation(section.frame, "maximumHeight", this);
  section.slide->setDuration(kCriteriaSlideMs);
  // Capturing section by reference holds because sections_ is an array member that lives as long
  // as the panel.
  connect(section.slide, &QPropertyAnimation::finished, this, [&section] {
    // If the section is on again by the time the slide ends, the frame is left shown.
    if (section.active) return;
    section.frame->hide();
    // The height cap the slide lowered to 0 is lifted, so the next show gets full height.
    section.frame->setMaximumHeight(QWIDGETSIZE_MAX);
  });
  layout()->addWidget(section.label);
  layout()->addWidget(section.frame);
}

// Every change of a box is told; a size box first keeps the bounds apart, a date box first
// updates the range tooltip.
void CriteriaPanel::ConnectBox(Criterion criterion, QLineEdit* box, bool atMost) {
  switch (criterion) {
    case Criterion::kPhrase:
      connect(box, &QLineEdit::textChanged, this, &CriteriaPanel::BoxChanged);
      break;
    case Criterion::kSize:
      connect(box, &QLineEdit::textEdited, this, [this, atMost] { OnSizeEdited(atMost); });
      break;
    case Criterion::kDate:
      connect(box, &QLineEdit::textChanged, this, [this] {
        UpdateDateTooltip();
        BoxChanged();
      });
      break;
  }
}

// A size box with its up and down arrows at the right.
QWidget* CriteriaPanel::MakeSizeBox(QLineEdit* box, int index) {
  auto* field = new QWidget(box->parentWidget());
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  box->setParent(field);
  row->addWidget(box);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  // Any index but 5 is the at-most box; with the constructor's indexes that is 6.
  const bool atMost = index != kAtLeastBox;
  for (const bool up : {true, false}) {
    auto* button = new QToolButton(field);
    button->setObjectName(QStringLiteral("spin%1%2").arg(index).arg(up ? "Up" : "Down"));
    button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    button->setAutoRepeat(true);
    // Each arrow is half the box's height, so the two stacked arrows together match the box.
    button->setFixedSize(kSpinButtonWidth, box->sizeHint().height() / 2);
    // NoFocus keeps the caret in the box while the arrows are clicked; auto-repeat turns a held
    // arrow into repeated clicks.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, atMost, up] { Spin(atMost, up); });
    arrows->addWidget(button);
  }
  row->addLayout(arrows);
  return field;
}

CriteriaBoxes CriteriaPanel::Boxes() const {
  CriteriaBoxes boxes;
  boxes.phraseOn = Active(Criterion::kPhrase);
  boxes.sizeOn = Active(Criterion::kSize);
  boxes.dateOn = Active(Criterion::kDate);
  boxes.orWord = S(Of(Criterion::kPhrase).boxes[0]);
  boxes.andExcluding = S(Of(Criterion::kPhrase).boxes[1]);
  boxes.atLeast = S(Of(Criterion::kSize).boxes[0]);
  boxes.atMost = S(Of(Criterion::kSize).boxes[1]);
  boxes.between = S(Of(Criterion::kDate).boxes[0]);
  boxes.andDate = S(Of(Criterion::kDate).boxes[1]);
  return boxes;
}

bool CriteriaPanel::AnyOn() const {
  for (const Section& section : sections_) {
    if (section.active) return true;
  }
  return false;
}

bool CriteriaPanel::Active(Criterion criterion) const { return Of(criterion).active; }

void CriteriaPanel::Toggle(Criterion criterion) {
  Section& section = Of(criterion);
  section.active = !section.active;
  section.label->setText(Q(CriterionCaption(criterion, section.active)));
  if (section.active) {
    FillOnActivation(criterion);
    ShowBoxes(section);
    section.boxes[0]->setFocus();
  } else {
    SlideShut(section);
  }
  // Changed is emitted for both directions; AnyOnChanged fires only when this switch changes
  // whether any criterion is on.
  emit Changed();
  UpdateAnyOn();
}

void CriteriaPanel::SetModifiedWithin(RecentSpan span) {
  Section& date = Of(Criterion::kDate);
  // An already active date section keeps its state; only its two boxes are overwritten below.
  if (!date.active) {
    date.active = true;
    FillOnActivation(Criterion::kDate);
    ShowBoxes(date);
  }
  date.label->setText(Q(CriterionCaption(Criterion::kDate, true)));
  const std::chrono::year_month_day today = LocalToday();
  // Both setText calls fire textChanged, which updates the range tooltip each time. With filling_
  // raised, they emit no Changed until the single one below.
  filling_ = true;
  date.boxes[0]->setText(Q(DateBoxText(SpanStart(today, span))));
  date.boxes[1]->setText(Q(DateBoxText(today)));
  filling_ = false;
  emit Changed();
  UpdateAnyOn();
}

// A box appears empty; the date boxes hold today.
void CriteriaPanel::FillOnActivation(Criterion criterion) {
  Section& section = Of(criterion);
  // clear() and setText emit textChanged, so filling_ keeps each of these writes from emitting
  // Changed.
  filling_ = true;
  for (QLineEdit* box : section.boxes) box->clear();
  if (criterion == Criterion::kDate) {
    const QString today = Q(DateBoxText(LocalToday()));
    for (QLineEdit* box : section.boxes) box->setText(today);
  }
  if (criterion == Criterion::kSize) sizes_ = SizeBoxes{};
  filling_ = false;
}

void CriteriaPanel::ShowBoxes(Section& section) {
  // Stopping a slide that is still running, and lifting its height cap, lets a section switched
  // back on mid-slide show at full height at once.
  section.slide->stop();
  section.frame->setMaximumHeight(QWIDGETSIZE_MAX);
  section.frame->show();
}

void CriteriaPanel::SlideShut(Section& section) {
  section.slide->stop();
  // A frame that is not visible, as when the panel itself is hidden, has nothing to animate and is
  // just hidden.
  if (!section.frame->isVisible()) {
    section.frame->hide();
    return;
  }
  section.slide->setStartValue(section.frame->height());
  section.slide->setEndValue(0);
  section.slide->start();
}

void CriteriaPanel::ShowLabelMenu(Criterion criterion, const QPoint& globalPos) {
  Section& section = Of(criterion);
  // While the menu is open the label shows the criterion's heading. After exec returns it shows
  // the caption for the current state, which a menu choice may have switched on.
  section.label->setText(Q(CriterionHeading(criterion)));
  QMenu menu(this);
  window::AddListMenuEntries(menu, RecentMenuText(), [this](const window::ListMenuEntry& entry) {
    for (std::size_t i = 0; i < kRecentCaptions.size(); ++i) {
      if (entry.caption == kRecentCaptions[i]) SetModifiedWithin(static_cast<RecentSpan>(i));
    }
  });
  menu.exec(globalPos);
  section.label->setText(Q(CriterionCaption(criterion, section.active)));
}

// Box 5 or 6 changed by a key: the two bounds are kept apart, 0 empties the box, and the
// number is shown grouped with " KB", the caret staying where it was counted from the end.
void CriteriaPanel::OnSizeEdited(bool atMost) {
  Section& size = Of(Criterion::kSize);
  QLineEdit* changed = size.boxes[atMost ? 1 : 0];
  QLineEdit* other = size.boxes[atMost ? 0 : 1];
  // The other box's text is kept for comparison after ApplySizeBoxChange, which may move that
  // bound too.
  const std::string otherBefore = S(other);
  // The caret is taken before setText moves it, so ReformatSizeBox can place it again after
  // grouping.
  const int caret = changed->cursorPosition();
  sizes_.atLeast = S(size.boxes[0]);
  sizes_.atMost = S(size.boxes[1]);
  ApplySizeBoxChange(sizes_, atMost);
  const std::string& changedText = atMost ? sizes_.atMost : sizes_.atLeast;
  const std::string& otherText = atMost ? sizes_.atLeast : sizes_.atMost;
  if (changedText.empty()) {
    changed->setText({});
  } else {
    const EditedText edited = ReformatSizeBox(changedText, static_cast<std::size_t>(caret));
    changed->setText(Q(edited.text));
    changed->setCursorPosition(static_cast<int>(edited.caret));
  }
  if (otherText != otherBefore) {
    // Only a bound that ApplySizeBoxChange changed is rewritten, reformatted with caret 0 since no
    // one is typing there.
    other->setText(otherText.empty() ? QString() : Q(ReformatSizeBox(otherText, 0).text));
  }
  // Size boxes reach BoxChanged only here, not through textChanged. setText above fires no
  // textEdited, so this does not loop.
  BoxChanged();
}

void CriteriaPanel::Spin(bool atMost, bool up) {
  QLineEdit* box = Of(Criterion::kSize).boxes[atMost ? 1 : 0];
  box->setText(Q(SpinSizeBox(S(box), up)));
  // setText does not emit textEdited, so the spun value goes through OnSizeEdited by hand to be
  // kept apart from the other bound and reformatted.
  OnSizeEdited(atMost);
}

void CriteriaPanel::UpdateDateTooltip() {
  Section& date = Of(Criterion::kDate);
  const QString tip = Q(DateRangeTooltip(S(date.boxes[0]), S(date.boxes[1])));
  for (QWidget* widget :
       {static_cast<QWidget*>(date.boxes[0]), static_cast<QWidget*>(date.boxes[1]),
        static_cast<QWidget*>(date.label), static_cast<QWidget*>(date.frame)}) {
    widget->setToolTip(tip);
  }
}

void CriteriaPanel::BoxChanged() {
  if (!filling_) emit Changed();
}

void CriteriaPanel::UpdateAnyOn() {
  const bool anyOn = AnyOn();
  if (anyOn == anyOn_) return;
  anyOn_ = anyOn;
  emit AnyOnChanged(anyOn);
}

bool CriteriaPanel::eventFilter(QObject* watched, QEvent* event) {
  // Enter or Return in any watched widget becomes a search request and is consumed; other keys
  // pass on to the widget.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit SearchRequested(key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::MouseButtonPress) return false;
  for (int i = 0; i < static_cast<int>(sections_.size()); ++i) {
    if (watched != sections_[i].label) continue;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto criterion = static_cast<Criterion>(i);
    if (mouse->button() == Qt::LeftButton) {
      Toggle(criterion);
    } else {
      ShowLabelMenu(criterion, mouse->globalPosition().toPoint());
    }
    return true;
  }
  return false;
}

}  // namespace kavo::search::gui
