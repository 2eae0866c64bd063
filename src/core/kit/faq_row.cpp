/*
 * Builds a collapsible question-and-answer row: a custom button draws the wrapped question with a
 * chevron, and a plain-text answer label below it stays hidden until opened. A header click calls
 * toggle(), which goes through setExpanded. That method keeps expanded_, the header's open flag
 * and the answer's visibility in step, then repaints the header.
 */
#include "core/kit/faq_row.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/kit/icons.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_style.h"

namespace zentrova {

// The whole question line is one button: the question and a turning chevron.
class FaqRow::Header : public QAbstractButton {
 public:
  explicit Header(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(kit::fontPx(font(), 15, QFont::DemiBold));
  }
  bool open = false;
  QSize sizeHint() const override {
    const int w = 320;
    // 56 px of the width is kept off the text: 16 on its left and 40 on its right for the chevron.
    // A one-line question 18 px tall gives 18 + 28 = 46, which is raised to the 52 px floor.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, w - 56, 10000), Qt::TextWordWrap, text());
    return {w, std::max(52, r.height() + 28)};
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    // This is the same measure for the width the layout offers. The 40 px floor keeps the text box
    // from going empty or negative on a very narrow row.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(40, w - 56), 10000), Qt::TextWordWrap, text());
    return std::max(52, r.height() + 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    if (underMouse()) p.fillRect(rect(), kit::withAlpha(c.scheme->onSurface, 0.04));
    p.setPen(QColor::fromRgb(c.scheme->onSurface));
    p.drawText(QRect(16, 0, width() - 56, height()), Qt::AlignVCenter | Qt::TextWordWrap, text());
    paintGlyph(p, open ? Glyph::ExpandMore : Glyph::ChevronRight, QRectF(width() - 36, height() / 2.0 - 10, 20, 20),
               c.neutralText);
  }
};

FaqRow::FaqRow(const QString& question, const QString& answer, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new Header(question, this);
  header_->setAccessibleName(question);
  column->addWidget(header_);
  answer_ = new QLabel(answer, this);
  answer_->setTextFormat(Qt::PlainText);
  answer_->setWordWrap(true);
  answer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Clear of the question's focus ring, which reaches below the question.
  answer_->setContentsMargins(16, kFocusRingOutset + 2, 16, 16);
  answer_->setForegroundRole(QPalette::PlaceholderText);
  answer_->hide();
  column->addWidget(answer_);
  QObject::connect(header_, &QAbstractButton::clicked, this, [this] { toggle(); });
}

QAbstractButton* FaqRow::header() const { return header_; }

void FaqRow::setExpanded(bool expanded) {
  expanded_ = expanded;
  // open is read only in paintEvent, where it picks ExpandMore or ChevronRight, so the update()
  // below is what turns the chevron.
  header_->open = expanded;
  answer_->setVisible(expanded);
  header_->update();
}

}  // namespace zentrova
