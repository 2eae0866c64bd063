/*
 * A two-step staff sign-in page. A stacked widget first asks for a business number, which is
 * checked and then looked up on the next event-loop turn; a second page then asks for phone and
 * password. Whether confirmedId_ is empty alone decides which step shows: showStep reads it,
 * confirmBusinessId sets it and changeBusinessId clears it. While a lookup or sign-in runs,
 * setBusy locks both steps, and the three action methods return early. Answers come back in
 * lambdas that hold a QPointer to the page, because it may be gone by then.
 */
#include "features/staff/presentation/staff_login_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/application/session_context.h"
#include "core/data/error_text.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "features/staff/presentation/widgets/staff_widgets.h"

namespace zentrova {

namespace {
// The widest a step's form may grow; in a wider window the extra width goes to the stretches
// beside it.
constexpr int kFormMaxWidth = 440;

// Centres a form both ways. Stretches sit above and below, and on both sides of a row. In that row
// the form has stretch factor 100 against the side stretches' 0, so it takes the free width first,
// up to kFormMaxWidth, and the sides split what is left.
QWidget* centred(QWidget* form, QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(20, 12, 20, 12);
  outer->addStretch();
  auto* row = new QHBoxLayout;
  row->addStretch();
  form->setMaximumWidth(kFormMaxWidth);
  row->addWidget(form, 100);
  row->addStretch();
  outer->addLayout(row);
  outer->addStretch();
  return page;
}
}  // namespace

// The step pages are built before showStep runs, because showStep and focusStep touch nameLabel_
// and the fields that the two build methods create.
StaffLoginScreen::StaffLoginScreen(StaffScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A navigator without pop gets no back button, and the key handler then ignores Escape as well.
  KitIconButton* back = nullptr;
  if (services_.navigator.pop) {
    back = new KitIconButton(Glyph::ArrowBack, QStringLiteral("Geri"), false, this);
    back->setOnClick([this] { goBack(); });
  }
  layout->addWidget(staffTopBar(QStringLiteral("Personel Girişi"), back, {}, this));
  steps_ = new QStackedWidget(this);
  // The page order is fixed: showStep maps the business step to index 0 and the credentials step
  // to index 1.
  steps_->addWidget(buildBusinessStep());
  steps_->addWidget(buildCredentialsStep());
  // The steps sit in a scroll area so that a short window still reaches the buttons under the
  // fields.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(steps_);
  layout->addWidget(scroll, 1);
  // Chooses the page from confirmedId_, which is empty at construction, so the business step shows
  // first.
  showStep();
}

QWidget* StaffLoginScreen::buildBusinessStep() {
  auto* form = new QWidget;
  auto* col = new QVBoxLayout(form);
  col->setSpacing(16);
  auto* icon = new StaffIconView(StaffIcon::Storefront, 72, std::nullopt, form);
  col->addWidget(icon, 0, Qt::AlignHCenter);
  auto* hint = staffHint(QStringLiteral("Önce patronunun sana verdiği İşletme Numarasını gir."), form);
  hint->setAlignment(Qt::AlignCenter);
  col->addWidget(hint);
  businessField_ = new StaffTextField(QStringLiteral("İşletme Numarası"), std::nullopt, {}, form);
  QLineEdit* input = businessField_->input();
  input->setAlignment(Qt::AlignCenter);
  // This hint only steers on-screen keyboards; validateBusinessNumber still decides what is
  // accepted.
  input->setInputMethodHints(Qt::ImhDigitsOnly);
  QFont big = kit::fontPx(input->font(), 24, QFont::DemiBold);
  big.setLetterSpacing(QFont::AbsoluteSpacing, 6);
  input->setFont(big);
  // Caps typing at 32 characters before validation ever sees the text.
  input->setMaxLength(32);
  input->setPlaceholderText(QStringLiteral("000000"));
  // Enter in the field and the button both lead to confirmBusinessId, which ignores calls while
  // busy or once the number is confirmed.
  connect(input, &QLineEdit::returnPressed, this, [this] { confirmBusinessId(); });
  col->addWidget(businessField_);
  continue_ = new StaffBusyButton(QStringLiteral("Devam Et"), form);
  connect(continue_, &QPushButton::clicked, this, [this] { confirmBusinessId(); });
  col->addWidget(continue_);
  return centred(form, this);
}

// Builds the second step. nameLabel_ starts empty; showStep fills it from businessName_ whenever
// the step changes.
QWidget* StaffLoginScreen::buildCredentialsStep() {
  auto* form = new QWidget;
  auto* col = new QVBoxLayout(form);
  col->setSpacing(14);
  col->addWidget(new StaffIconView(StaffIcon::Badge, 72, std::nullopt, form), 0, Qt::AlignHCenter);
  nameLabel_ = staffHeading(QString(), 22, form);
  nameLabel_->setAlignment(Qt::AlignCenter);
  col->addWidget(nameLabel_);
  change_ = new QPushButton(QStringLiteral("İşletme numarasını değiştir"), form);
  change_->setProperty("variant", QStringLiteral("text"));
  change_->setCursor(Qt::PointingHandCursor);
  connect(change_, &QPushButton::clicked, this, [this] { changeBusinessId(); });
  col->addWidget(change_, 0, Qt::AlignHCenter);
  auto* hint = staffHint(QStringLiteral("Şimdi telefon numaranı ve şifreni gir."), form);
  hint->setAlignment(Qt::AlignCenter);
  col->addWidget(hint);
  phoneField_ = new StaffTextField(QStringLiteral("Telefon Numarası"), StaffIcon::Phone, {}, form);
  phoneField_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Enter in the phone field only moves on to the password. The lambda reads passwordField_ when
  // it runs, so creating that field a few lines later is enough.
  connect(phoneField_->input(), &QLineEdit::returnPressed, this, [this] { passwordField_->input()->setFocus(); });
  col->addWidget(phoneField_);
  passwordField_ = new StaffTextField(QStringLiteral("Şifre"), StaffIcon::Lock, {}, form);
  passwordField_->makeSecret();
  // Only Enter in the password field or the button starts the sign-in.
  connect(passwordField_->input(), &QLineEdit::returnPressed, this, [this] { signIn(); });
  col->addWidget(passwordField_);
  signIn_ = new StaffBusyButton(QStringLiteral("Giriş Yap"), form);
  connect(signIn_, &QPushButton::clicked, this, [this] { signIn(); });
  col->addWidget(signIn_);
  return centred(form, this);
}

// The only test of which step is current; an empty confirmed id means the business step.
bool StaffLoginScreen::onCredentialsStep() const {
  return !confirmedId_.isEmpty();
}

// Also refreshes the business name label, which is blank after changeBusinessId.
void StaffLoginScreen::showStep() {
  steps_->setCurrentIndex(onCredentialsStep() ? 1 : 0);
  nameLabel_->setText(businessName_);
  focusStep();
}

// Called from showStep and, one turn later, from showEvent.
void StaffLoginScreen::focusStep() {
  // Typing goes to the step's first field, never to the back button.
  if (onCredentialsStep())
    phoneField_->input()->setFocus(Qt::OtherFocusReason);
  else
    businessField_->input()->setFocus(Qt::OtherFocusReason);
}

// Focus is set one event-loop turn later, after the show has been processed. The guard skips this
// if the page was deleted or hidden in between.
void StaffLoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QPointer<StaffLoginScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible()) self->focusStep();
  });
}

// Locks both steps at once, whichever is showing. The fields become read-only, and busy_ makes
// confirmBusinessId, changeBusinessId and signIn return at once.
void StaffLoginScreen::setBusy(bool busy) {
  busy_ = busy;
  continue_->setBusy(busy);
  signIn_->setBusy(busy);
  change_->setEnabled(!busy);
  businessField_->input()->setReadOnly(busy);
  phoneField_->input()->setReadOnly(busy);
  passwordField_->input()->setReadOnly(busy);
}

void StaffLoginScreen::confirmBusinessId() {
  if (busy_ || onCredentialsStep()) return;
  // A nullopt result clears an error left from an earlier try.
  const auto error = validateBusinessNumber(businessField_->text());
  businessField_->setError(error);
  if (error) return;
  // The trimmed text is what is looked up and stored, so "  123 " is confirmed as "123".
  const QString number = businessField_->text().trimmed();
  setBusy(true);
  QPointer<StaffLoginScreen> self(this);
  // The busy state is set before the deferred lambda runs. businessNameForId is called inside it
  // and returns its answer directly, so the lambda waits for it.
  QTimer::singleShot(0, this, [self, number] {
    if (!self) return;
    std::optional<QString> name;
    try {
      name = self->services_.session.businessRepository().businessNameForId(number);
    } catch (...) {
      self->setBusy(false);
      showStaffSnackBar(self->services_.messenger,
                        QStringLiteral("İşletme aranamadı: ") + errorText(std::current_exception()));
      return;
    }
    self->setBusy(false);
    if (!name) {
      showStaffSnackBar(self->services_.messenger, QStringLiteral("Bu numarayla kayıtlı bir işletme bulunamadı"));
      return;
    }
    self->confirmedId_ = number;
    self->businessName_ = name->isEmpty() ? QStringLiteral("İşletme") : *name;
    self->showStep();
  });
}

// The business field keeps its text, so the number can be corrected instead of retyped; the phone,
// the password and their errors are cleared.
void StaffLoginScreen::changeBusinessId() {
  if (busy_) return;
  confirmedId_.clear();
  businessName_.clear();
  phoneField_->setText(QString());
  passwordField_->setText(QString());
  phoneField_->setError(std::nullopt);
  passwordField_->setError(std::nullopt);
  showStep();
}

void StaffLoginScreen::signIn() {
  if (busy_ || !onCredentialsStep()) return;
  // Both fields are checked before returning, so both errors show at once.
  const auto phoneError = validateLoginPhone(phoneField_->text());
  const auto passwordError = validateLoginPassword(passwordField_->text());
  phoneField_->setError(phoneError);
  passwordField_->setError(passwordError);
  if (phoneError || passwordError) return;
  setBusy(true);
  QPointer<StaffLoginScreen> self(this);
  // messenger and go are copied out so that the callback can use them after this page is deleted.
  const MessengerKey messenger = services_.messenger;
  const auto go = services_.navigator.go;
  // The phone is trimmed but the password is passed exactly as typed.
  services_.session.activeStaffProfileController().signInWithCredentials(
      confirmedId_, passwordField_->text(), phoneField_->text().trimmed(),
      [self, messenger, go](const StaffSignInOutcome& outcome) {
        // On success the page is left as it is still busy. go is called only while the page exists
        // and a go was given.
        if (outcome.ok()) {
          if (self && go) go(*outcome.path);
          return;
        }
        if (self) self->setBusy(false);
        // The router shows the splash during the attempt and may have replaced this page by
        // the time the answer comes; the root messenger carries the reason to whatever shows.
        showStaffSnackBar(messenger, outcome.error.value_or(QStringLiteral("Bir hata oluştu, tekrar dene")));
      });
}

// Shared by the back button and the Escape and Alt+Left keys.
void StaffLoginScreen::goBack() {
  if (services_.navigator.pop) services_.navigator.pop();
}

void StaffLoginScreen::keyPressEvent(QKeyEvent* event) {
  const bool back =
      event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers().testFlag(Qt::AltModifier));
  // Escape or Alt+Left go back only when pop exists; otherwise the key goes on to QWidget like any
  // other.
  if (back && services_.navigator.pop) {
    goBack();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zentrova
