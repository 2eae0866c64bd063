/*
 * A labelled line edit: a caption above, the QLineEdit itself, and a word-wrapped error line that
 * stays hidden until setError gives it text. The optional leading icon and the reveal button are
 * QLineEdit actions. refreshIcons rebuilds all their icons from the palette and the field's state
 * whenever the palette, the error, the echo mode or a reveal setting changes. The error state used
 * for the icon tint is read back from the input's "error" property.
 */
#include "features/auth/presentation/widgets/auth_text_field.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "core/kit/keyboard_focus.h"
#include "features/auth/presentation/widgets/tone_label.h"

namespace zentrova {

AuthTextField::AuthTextField(const QString& label, std::optional<AuthIcon> leadingIcon, QWidget* parent)
    : QWidget(parent), leadingIcon_(leadingIcon) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  caption_ = new ToneLabel(label, QPalette::PlaceholderText, this);
  QFont captionFont = caption_->font();
  captionFont.setPixelSize(13);
  captionFont.setWeight(QFont::DemiBold);
  caption_->setFont(captionFont);
  layout->addWidget(caption_);

  input_ = new QLineEdit(this);
  input_->setAccessibleName(label);
  layout->addWidget(input_);
  // The action starts with an empty icon; the refreshIcons call at the end of the constructor
  // fills it in.
  if (leadingIcon_) leading_ = input_->addAction(QIcon(), QLineEdit::LeadingPosition);

  error_ = new ToneLabel(QString(), QPalette::BrightText, this);
  error_->setWordWrap(true);
  QFont errorFont = error_->font();
  errorFont.setPixelSize(12);
  error_->setFont(errorFont);
  error_->setContentsMargins(4, 0, 4, 0);
  error_->hide();
  layout->addWidget(error_);

  refreshIcons();
}

QString AuthTextField::label() const { return caption_->text(); }
QString AuthTextField::text() const { return input_->text(); }
void AuthTextField::setText(const QString& text) { input_->setText(text); }

void AuthTextField::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  // The state is compared before markFieldError, so the icons are rebuilt only when the error
  // state actually flips. An empty-string error still counts as an error and shows the line.
  const bool changed = input_->property("error").toBool() != error.has_value();
  markFieldError(input_, error.has_value());
  if (changed) refreshIcons();
}

// While the error line is hidden this returns an empty string, so callers never see stale text
// left in the label.
QString AuthTextField::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void AuthTextField::addRevealButton(std::function<void()> onPress) {
  // Later calls are ignored, so the first callback stays in place.
  if (reveal_) return;
  reveal_ = input_->addAction(QIcon(), QLineEdit::TrailingPosition);
  QObject::connect(reveal_, &QAction::triggered, this, [onPress = std::move(onPress)] {
    if (onPress) onPress();
  });
  refreshIcons();
}

void AuthTextField::setObscured(bool obscured) {
  input_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  refreshIcons();
}

void AuthTextField::setRevealShowsState(bool state) {
  revealShowsState_ = state;
  refreshIcons();
}

// With revealShowsState set, the crossed eye shows the current state and is crossed while
// obscured. Otherwise it shows what a press would do and is crossed while the text is visible.
bool AuthTextField::revealCrossed() const { return revealShowsState_ ? isObscured() : !isObscured(); }

void AuthTextField::setErrorTintsIcon(bool tint) {
  errorTintsIcon_ = tint;
  refreshIcons();
}

// Tinted only when tinting is switched on and the input is flagged as in error.
bool AuthTextField::leadingIconTinted() const { return errorTintsIcon_ && input_->property("error").toBool(); }

bool AuthTextField::isObscured() const { return input_->echoMode() == QLineEdit::Password; }

void AuthTextField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) refreshIcons();
}

void AuthTextField::refreshIcons() {
  const QColor tone = palette().color(QPalette::PlaceholderText);
  if (leading_ && leadingIcon_)
    leading_->setIcon(authIconSet(*leadingIcon_, leadingIconTinted() ? palette().color(QPalette::BrightText) : tone, 20));
  if (reveal_) {
    const bool hidden = isObscured();
    reveal_->setIcon(authIconSet(revealCrossed() ? AuthIcon::EyeOff : AuthIcon::Eye, tone, 20));
    // The tooltip always names what a press will do, whichever icon convention is in use.
    reveal_->setToolTip(hidden ? QStringLiteral("Şifreyi göster") : QStringLiteral("Şifreyi gizle"));
  }
}

}  // namespace zentrova
