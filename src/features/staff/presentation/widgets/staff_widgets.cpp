/*
 * Builds the shared widgets of the staff screens. These are a fixed-size icon view, a labelled
 * text field with note, error message and optional reveal button, a submit button that swaps its
 * text for a progress ring, a confirmation dialog, an initial-letter avatar, a status chip and
 * three layout helpers. Icons are painted through `paintStaffIcon` or turned into QIcons with
 * `staffIcon`. Colours are mostly read from the palette when the widget paints or the state
 * changes, rather than being fixed at construction.
 */
#include "features/staff/presentation/widgets/staff_widgets.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "core/kit/keyboard_focus.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/kit/kit_style.h"

namespace zentrova {

StaffIconView::StaffIconView(StaffIcon icon, int size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)) {
  setFixedSize(size, size);
  // Mouse events pass through to whatever lies beneath, so the icon never swallows a click meant
  // for the button or row it decorates.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaffIconView::setIcon(StaffIcon icon) {
  icon_ = icon;
  update();
}

void StaffIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Without a fixed colour, the palette's highlight is read at each paint, so a palette change is
  // picked up on the next repaint.
  paintStaffIcon(p, icon_, QRectF(rect()), color_.value_or(palette().color(QPalette::Highlight)));
}

// --- text field ---

StaffTextField::StaffTextField(const QString& label, std::optional<StaffIcon> icon, const QString& note,
                               QWidget* parent)
    : QWidget(parent), input_(new QLineEdit(this)), note_(new QLabel(note, this)), error_(new QLabel(this)) {
  // The layout stacks the caption, input, note and error message top to bottom, with no margins
  // and 4 px between them.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* caption = new QLabel(label, this);
  caption->setFont(kit::fontPx(font(), 13, QFont::Medium));
  layout->addWidget(caption);
  // The label doubles as the placeholder and the accessible name of the input.
  input_->setPlaceholderText(label);
  input_->setAccessibleName(label);
  // The optional leading icon is a QLineEdit action tinted with the placeholder colour.
  if (icon) input_->addAction(staffIcon(*icon, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
  layout->addWidget(input_);
  note_->setFont(kit::fontPx(font(), 12));
  note_->setForegroundRole(QPalette::PlaceholderText);
  // An empty note takes no space, because the label is hidden rather than left blank.
  note_->setVisible(!note.isEmpty());
  layout->addWidget(note_);
  error_->setFont(kit::fontPx(font(), 12));
  error_->setWordWrap(true);
  error_->hide();
  layout->addWidget(error_);
  // A new keystroke does not clear the message: the form checks again on submit only.
}

QString StaffTextField::text() const {
  return input_->text();
}

void StaffTextField::setText(const QString& text) {
  input_->setText(text);
}

// The message colour comes from the palette's BrightText at call time. An empty optional clears
// the text, hides the label and removes the input's error mark.
void StaffTextField::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::BrightText).name()));
  error_->setVisible(error.has_value());
  markFieldError(input_, error.has_value());
}

QString StaffTextField::errorText() const {
  // `isHidden` reflects only the label's own hide/show state, so the message is reported even
  // while the whole field is not yet on screen.
  return error_->isHidden() ? QString() : error_->text();
}

void StaffTextField::makeSecret() {
  // A second call returns early, which keeps only one reveal action on the input.
  if (reveal_) return;
  input_->setEchoMode(QLineEdit::Password);
  // The action starts with an empty icon; `refreshReveal` sets the right eye and tooltip just
  // below.
  reveal_ = input_->addAction(QIcon(), QLineEdit::TrailingPosition);
  // With `input_` as the context object, the connection is dropped when the input is destroyed.
  QObject::connect(reveal_, &QAction::triggered, input_, [this] { setObscured(!isObscured()); });
  refreshReveal();
}

bool StaffTextField::isObscured() const {
  // The echo mode itself is the single record of whether the text is obscured.
  return input_->echoMode() == QLineEdit::Password;
}

void StaffTextField::setObscured(bool obscured) {
  input_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  refreshReveal();
}

void StaffTextField::refreshReveal() {
  // Before `makeSecret` there is no reveal action, so this does nothing.
  if (!reveal_) return;
  // An open eye while the text is hidden, a crossed eye while it shows.
  reveal_->setIcon(
      staffIcon(isObscured() ? StaffIcon::Eye : StaffIcon::EyeOff, palette().color(QPalette::PlaceholderText)));
  reveal_->setToolTip(isObscured() ? QStringLiteral("Şifreyi göster") : QStringLiteral("Şifreyi gizle"));
}

// --- busy button ---

StaffBusyButton::StaffBusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), label_(text), ring_(new CircularProgressIndicator(20, 2.5, this)) {
  // The "variant" property is set to "filled" and the button is auto-default, so within a dialog
  // Return activates it when it has focus.
  setProperty("variant", QStringLiteral("filled"));
  setCursor(Qt::PointingHandCursor);
  setAutoDefault(true);
  ring_->setColor(Qt::white);
  ring_->hide();
}

void StaffBusyButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  // The label is kept in `label_` because the shown text is emptied while busy and must be
  // restored afterwards.
  setText(busy ? QString() : label_);
  ring_->setVisible(busy);
  // The ring is centred from the current sizes. For example, a 200×48 button with a 20×20 ring
  // puts the ring at (90, 14).
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

void StaffBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // The ring is re-centred after every resize, because `setBusy` places it only once, when called.
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

// --- dialog ---

void confirmStaffAction(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                        const QColor& confirmColor, std::function<void()> onConfirm) {
  // Without a parent or window, no dialog is shown and `onConfirm` never runs.
  if (!parent || !parent->window()) return;
  auto* body = new DialogBody(title, text);
  KitButton* cancel = body->addAction(QStringLiteral("İptal"), false);
  KitButton* confirm = body->addAction(confirmLabel, true);
  // An invalid colour leaves the confirming button in its default fill.
  if (confirmColor.isValid()) confirm->setFillColor(confirmColor);
  auto* dialog = new OverlayDialog(parent->window(), body);
  // Cancel pops with false and confirm with true. Any other way of closing delivers an invalid
  // result, which the handler ignores.
  cancel->setOnClick([dialog] { dialog->pop(false); });
  confirm->setOnClick([dialog] { dialog->pop(true); });
  // The guard becomes null once `parent` is destroyed, so a late answer cannot call into a dead
  // page.
  QPointer<QWidget> guard(parent);
  dialog->setResultHandler([guard, onConfirm = std::move(onConfirm)](const QVariant& result) {
    if (guard && result.isValid() && result.toBool() && onConfirm) onConfirm();
  });
  // A warning colour marks an action that takes something away: Return keeps to the safe one.
  dialog->setDefaultFocus(confirmColor.isValid() ? cancel : confirm);
  dialog->open();
}

// --- avatar and chip ---

StaffAvatar::StaffAvatar(const QString& name, const QColor& color, int size, QWidget* parent)
    : QWidget(parent), initial_(initialOf(name)), color_(color) {
  setFixedSize(size, size);
}

// The first character is upper-cased under Turkish rules, so "ilknur" gives "İ" rather than "I".
QString StaffAvatar::initialOf(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("?");
  return QLocale(QLocale::Turkish).toUpper(name.left(1));
}

void StaffAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The disc is the avatar colour at 16% opacity, and the letter is drawn over it in the full
  // colour.
  p.setBrush(kit::withAlpha(color_, 0.16));
  p.drawEllipse(rect());
  p.setPen(color_);
  // The letter's size follows the widget: a 40 px avatar gets a 16.8 px bold letter.
  p.setFont(kit::fontPx(font(), height() * 0.42, QFont::Bold));
  p.drawText(rect(), Qt::AlignCenter, initial_);
}

StaffStatusChip::StaffStatusChip(bool active, QWidget* parent)
    : QLabel(active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"), parent) {
  const QColor color = active ? QColor::fromRgba(0xFF2E7D32) : QColor::fromRgba(0xFF757575);
  setFont(kit::fontPx(font(), 12, QFont::DemiBold));
  // A fixed size policy keeps the chip as wide as its text instead of stretching in a layout.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
                    .arg(color.name(), kit::withAlpha(color, 0.14).name(QColor::HexArgb)));
}

QWidget* staffTopBar(const QString& title, QWidget* leading, const QList<QWidget*>& trailing, QWidget* parent) {
  auto* bar = new QWidget(parent);
  // The bar is a fixed 64 px tall. The left margin is 8 px when a leading control is present and
  // 16 px when the title starts the row.
  bar->setFixedHeight(64);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(leading ? 8 : 16, 0, 8, 0);
  row->setSpacing(4);
  if (leading) {
    // The leading control and each trailing widget are reparented to the bar, so they are
    // destroyed along with it.
    leading->setParent(bar);
    row->addWidget(leading);
    row->addSpacing(4);
  }
  auto* label = new QLabel(title, bar);
  label->setObjectName(QStringLiteral("pageTitle"));
  // Plain text format stops a title containing markup from being rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::fontPx(label->font(), 22));
  // A stretch factor of 1 lets the title take the spare width, which pushes the trailing controls
  // to the right edge.
  row->addWidget(label, 1);
  for (QWidget* w : trailing) {
    w->setParent(bar);
    row->addWidget(w);
  }
  return bar;
}

QLabel* staffHint(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // The hint uses the placeholder role, so it follows the palette's dimmed text colour.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QLabel* staffHeading(const QString& text, qreal px, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // The given `px` sets the size and the weight is always bold; long headings wrap.
  label->setFont(kit::fontPx(label->font(), px, QFont::Bold));
  return label;
}

}  // namespace zentrova
