#include "core/lists/side_panel_host.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/table_columns.h"

namespace zentrova {

namespace {

// The ground under a panel that lies over the list: the page's colour, a hairline at its left.
class PanelHolder : public QFrame {
 public:
  explicit PanelHolder(QWidget* parent) : QFrame(parent) {}
  bool over = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (!over) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(QRect(0, 0, 1, height()), kit::colorsOf(this).divider);
  }
};

// Room between the hairline and the panel's cards when it lies over the list.
constexpr int kOverInset = 12;

}  // namespace

SidePanelHost::SidePanelHost(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("sidePanelHost"));
  leftWidget_ = new QWidget(this);
  left_ = new QVBoxLayout(leftWidget_);
  left_->setContentsMargins(0, 0, 0, 0);
  left_->setSpacing(10);
  holder_ = new PanelHolder(this);
  holder_->setObjectName(QStringLiteral("sidePanelHolder"));
  holderLayout_ = new QHBoxLayout(holder_);
  holderLayout_->setContentsMargins(0, 0, 0, 0);
  holderLayout_->setSpacing(0);
  holder_->hide();
}

void SidePanelHost::setPanel(QWidget* panel, TableColumns* columns) {
  panel_ = panel;
  columns_ = columns;
  holderLayout_->addWidget(panel);
  panel->installEventFilter(this);
  // Asked for while the table sizes its columns: placed once that is done.
  if (columns)
    columns->setOnLeastChanged([this] { QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection); });
  place();
}

KitButton* SidePanelHost::makeToggle(const QString& label, const QString& objectName) {
  // Made inside the host (never a window of its own) until the header takes it.
  toggle_ = new KitButton(label, KitButton::Variant::Outlined, this);
  toggle_->setObjectName(objectName);
  toggle_->setGlyph(Glyph::BarChart);
  toggle_->setOnClick([this] {
    if (beside_) setClosedBeside(!closedBeside_);
    else setOpen(!open_);
  });
  toggle_->hide();
  place();
  return toggle_;
}

void SidePanelHost::setOpenStore(std::function<bool()> read, std::function<void(bool)> write) {
  writeOpen_ = std::move(write);
  open_ = read ? read() : false;
  place();
}

void SidePanelHost::setBesideStore(std::function<bool()> readClosed, std::function<void(bool)> writeClosed) {
  writeClosedBeside_ = std::move(writeClosed);
  closedBeside_ = readClosed ? readClosed() : false;
  place();
}

void SidePanelHost::setNamesGiveWay(bool giveWay) {
  namesGiveWay_ = giveWay;
  place();
}

void SidePanelHost::setClosedBeside(bool closed) {
  if (closedBeside_ == closed) return;
  closedBeside_ = closed;
  if (writeClosedBeside_) writeClosedBeside_(closed);
  place();
}

void SidePanelHost::setOpen(bool open) {
  if (open_ == open) return;
  open_ = open;
  if (writeOpen_) writeOpen_(open);
  place();
}

bool SidePanelHost::panelWanted() const { return panel_ && !panel_->isHidden(); }

int SidePanelHost::panelWidth() const {
  if (!panel_) return 0;
  return panel_->minimumWidth() > 0 ? panel_->minimumWidth() : panel_->sizeHint().width();
}

void SidePanelHost::place() {
  if (placing_) return;
  const QScopedValueRollback<bool> once(placing_, true);
  const int w = width();
  const int pw = panelWidth();
  const int least = columns_ ? columns_->leastTableWidth(namesGiveWay_) : 0;
  beside_ = w - pw - kSpacing >= least;
  const bool wanted = panelWanted();
  auto* holder = static_cast<PanelHolder*>(holder_);
  const bool over = wanted && !beside_;
  if (holder->over != over) {
    holder->over = over;
    holderLayout_->setContentsMargins(over ? kOverInset : 0, over ? 8 : 0, 0, 0);
    holder_->update();
  }
  const bool shown = wanted && (!toggle_ || (beside_ ? !closedBeside_ : open_));
  if (toggle_) {
    toggle_->setVisible(wanted);
    toggle_->setGlyph(shown ? Glyph::Close : Glyph::BarChart);
    toggle_->setToolTip(shown ? QStringLiteral("Paneli kapat") : QStringLiteral("Paneli aç"));
  }
  const int holderWidth = over ? pw + kOverInset : pw;
  // Open over the list, the panel still hides none of its columns: the list ends where the
  // panel starts and scrolls sideways to what does not fit.
  if (shown) leftWidget_->setGeometry(0, 0, std::max(0, w - (beside_ ? pw + kSpacing : holderWidth)), height());
  else leftWidget_->setGeometry(0, 0, w, height());
  holder_->setGeometry(w - holderWidth, 0, holderWidth, height());
  holder_->setVisible(shown);
  if (shown) holder_->raise();
}

QSize SidePanelHost::sizeHint() const {
  QSize s = leftWidget_->sizeHint();
  if (panelWanted()) s.rwidth() += panelWidth() + kSpacing;
  return s;
}

QSize SidePanelHost::minimumSizeHint() const { return leftWidget_->minimumSizeHint(); }

void SidePanelHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool SidePanelHost::eventFilter(QObject* watched, QEvent* event) {
  // The screen shows or hides the panel: place it (and the list) again.
  if (watched == panel_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
    kit::invokeSafely([this] { place(); }, "side panel");
  return QWidget::eventFilter(watched, event);
}

void SidePanelHost::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) holder_->update();
}

}  // namespace zentrova
