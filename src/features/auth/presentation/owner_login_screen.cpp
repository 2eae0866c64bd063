/*
 * Builds the owner's PIN sign-in screen for the lock: a card with the business name and logo, a
 * lockout note, the PIN field, "Beni Hatırla" and the sign-in button, plus a brand panel on wide
 * windows and a help footer. signIn only checks the PIN. A wrong PIN records a failure, shakes the
 * field and rereads the lock status, which can start a one-second countdown that disables the
 * form. A right PIN resets the failure streak, then either asks for a forced PIN change or opens
 * the lock. busy_, success_ and lockedUntil_ together decide, in updateButton, whether the button
 * can be used.
 */
#include "features/auth/presentation/owner_login_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <cmath>

#include "core/kit/app_logo.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lock/lock_transition_overlay.h"
#include "core/overlays/overlay_dialog.h"
#include "features/auth/presentation/widgets/auth_app_bar.h"
#include "features/auth/presentation/widgets/auth_card.h"
#include "features/auth/presentation/widgets/auth_check_box.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/glyph_icon.h"
#include "features/auth/presentation/widgets/lock_screen_parts.h"
#include "features/auth/presentation/widgets/tone_label.h"

namespace zentrova {

namespace {

constexpr int kCardColumnWidth = 440;
constexpr int kLoginMaxWidth = 1200;
// The PIN holder's resting side margin, which leaves room for the shake offset of up to 3 px
// either way.
constexpr int kShakeMargin = 4;

// One brand-panel feature: a 44 px icon tile pinned to the top, beside a bold title and a
// secondary line that wraps.
QWidget* featureRow(Glyph glyph, const QString& title, const QString& line, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  auto* icon = GlyphIcon::brand(glyph, 22, row);
  icon->setTile(44, QColor(), 12);
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeText(title, 15, QFont::Bold, false, row));
  texts->addWidget(makeText(line, 13, QFont::Normal, true, row));
  layout->addLayout(texts, 1);
  return row;
}

// The brand panel beside the card on wide windows.
class BrandPanel : public QWidget {
 public:
  explicit BrandPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new AppLogo(36, this));
    head->addWidget(makeText(QStringLiteral("Zentrova"), 22, QFont::Bold, false, this));
    head->addStretch(1);
    column->addLayout(head);
    auto* tagline = new ToneLabel(QStringLiteral("İşletmenizi kolayca yönetin"), QPalette::Highlight, this);
    tagline->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
    column->addWidget(tagline);
    column->addWidget(makeText(QStringLiteral("Zentrova ile işlerinizi\ntek ekrandan yönetin"), 32, QFont::Bold,
                               false, this));
    column->addWidget(makeText(
        QStringLiteral("Cari takip, stok yönetimi, satışlar ve daha fazlası Zentrova ile artık çok daha kolay."), 15,
        QFont::Normal, true, this));
    column->addSpacing(8);
    column->addWidget(featureRow(Glyph::BarChart, QStringLiteral("Güçlü Raporlama"),
                                 QStringLiteral("İşletmenizin tüm verilerini anlık olarak takip edin."), this));
    column->addWidget(featureRow(Glyph::Groups, QStringLiteral("Cari ve Veresiye Takibi"),
                                 QStringLiteral("Müşterilerinizin hesap durumlarını kolayca yönetin."), this));
    column->addWidget(featureRow(Glyph::Inventory, QStringLiteral("Stok Yönetimi"),
                                 QStringLiteral("Ürün giriş-çıkışlarını kontrol altında tutun."), this));
    column->addWidget(featureRow(Glyph::Lock, QStringLiteral("Yerel Güvenlik"),
                                 QStringLiteral("Bu cihaza özel işletme şifresi ile korunur."), this));
    column->addStretch(1);
  }

 protected:
  // Paints the panel as a rounded card in the surface colour at 60% opacity, so the lock backdrop
  // shows through.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(kit::colorsOf(this).surface, 0.6));
    p.drawRoundedRect(QRectF(rect()), 24, 24);
  }
};

QPushButton* footerLink(Glyph glyph, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("variant", QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  button->setIcon(glyphIcon(glyph));
  button->setIconSize(QSize(18, 18));
  return button;
}

// The forced change of a due PIN: two new-PIN fields; "Kaydet" changes it with the PIN just
// entered and closes with the new PIN.
class ForcedChangeBody : public DialogBody {
 public:
  ForcedChangeBody(OwnerAuthController* auth, QString currentPin)
      : DialogBody(QStringLiteral("Yeni Şifre Belirle"),
                   QStringLiteral("Güvenlik ayarların gereği şifreni yenilemen gerekiyor.")),
        auth_(auth),
        currentPin_(std::move(currentPin)) {
    first_ = new AuthTextField(QStringLiteral("Yeni Şifre (en az 4 karakter)"), std::nullopt);
    second_ = new AuthTextField(QStringLiteral("Yeni Şifre (Tekrar)"), std::nullopt);
    makePinInput(first_);
    makePinInput(second_);
    addContent(first_);
    addContent(second_);
    error_ = makeText(QString(), 13, QFont::Normal, false, nullptr);
    error_->setForegroundRole(QPalette::BrightText);
    error_->hide();
    addContent(error_);
    KitButton* cancel = addAction(QStringLiteral("Vazgeç"), false);
    save_ = addAction(QStringLiteral("Kaydet"), true);
    cancel->setOnClick([this] { OverlayRoute::popNearest(this); });
    save_->setOnClick([this] { save(); });
    QObject::connect(first_->input(), &QLineEdit::returnPressed, this, [this] { second_->input()->setFocus(); });
    QObject::connect(second_->input(), &QLineEdit::returnPressed, this, [this] { save(); });
  }

  AuthTextField* first() const { return first_; }

  // Both fields are checked before returning, so every error shows at once. For example, "12"
  // against "13" marks the first as too short and the second as a mismatch.
  void save() {
    // saving_ blocks a second save while the change is pending, and the button is disabled for the
    // same span.
    if (saving_) return;
    const QString pin = first_->text();
    const bool shortPin = pin.size() < 4;
    first_->setError(shortPin ? std::optional(QStringLiteral("En az 4 karakter olmalı")) : std::nullopt);
    const bool mismatch = second_->text() != pin;
    second_->setError(mismatch ? std::optional(QStringLiteral("Şifreler eşleşmiyor")) : std::nullopt);
    relayout();
    if (shortPin || mismatch) return;
    saving_ = true;
    save_->setEnabled(false);
    // The change is made with the PIN the user has just signed in with. On success the dialog
    // closes with the new PIN as its result, and promptForcedChange's handler uses that result to
    // open the lock.
    auth_->changePassword(pin, currentPin_, this, [this, pin](PinChangeResult result) {
      saving_ = false;
      save_->setEnabled(true);
      if (result == PinChangeResult::Changed) {
        OverlayRoute::popNearest(this, pin);
        return;
      }
      error_->setText(QStringLiteral("Bir sorun oluştu, tekrar dene."));
      error_->show();
      // The error text changes the body's height, so the hosting dialog is asked to lay out again.
      relayout();
    });
  }

 private:
  void relayout() {
    // Does nothing when the body is not hosted in an OverlayDialog.
    if (auto* dialog = dynamic_cast<OverlayDialog*>(OverlayRoute::of(this))) dialog->relayout();
  }

  OwnerAuthController* auth_;
  QString currentPin_;
  AuthTextField* first_;
  AuthTextField* second_;
  QLabel* error_;
  KitButton* save_;
  bool saving_ = false;
};

}  // namespace

// build has to come first, because showBusiness, refreshLockStatus and applyLayout all use the
// widgets it creates.
OwnerLoginScreen::OwnerLoginScreen(OwnerLockScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("ownerLoginScreen"));
  setAutoFillBackground(true);
  build();
  countdown_.setInterval(1000);
  QObject::connect(&countdown_, &QTimer::timeout, this, [this] { tickCountdown(); });
  showBusiness();
  refreshLockStatus();
  applyLayout();
}

OwnerLoginScreen::~OwnerLoginScreen() = default;

void OwnerLoginScreen::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  appBar_ = new AuthAppBar(QStringLiteral("İşletme Girişi"), {}, this);
  root->addWidget(appBar_);

  body_ = new LockBackdrop(this);
  root->addWidget(body_, 1);
  auto* bodyRow = new QHBoxLayout(body_);
  bodyRow->setContentsMargins(24, 24, 24, 24);
  bodyRow->setSpacing(32);
  bodyRow->addStretch(1);
  brand_ = new BrandPanel(body_);
  bodyRow->addWidget(brand_, 0, Qt::AlignVCenter);

  auto* scroll = new QScrollArea(body_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Makes the scroll area and its viewport transparent, so the card floats over the backdrop.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column_ = scroll;
  bodyRow->addWidget(scroll, 0);
  bodyRow->addStretch(1);

  auto* page = new QWidget(scroll);
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(page);
  card_ = new AuthCard(page);
  card_->setElevated(true, 28);
  pageColumn->addStretch(1);
  pageColumn->addWidget(card_);
  pageColumn->addStretch(1);

  auto* form = new QVBoxLayout(card_);
  form->setSpacing(12);
  logo_ = new RoundLogo(72, card_);
  form->addWidget(logo_, 0, Qt::AlignHCenter);
  businessName_ = makeText(QString(), 18, QFont::Bold, false, card_);
  businessName_->setAlignment(Qt::AlignHCenter);
  businessName_->hide();
  form->addWidget(businessName_);
  auto* welcome = makeText(QStringLiteral("Tekrar hoş geldiniz! 👋"), 22, QFont::Bold, false, card_);
  welcome->setAlignment(Qt::AlignHCenter);
  form->addWidget(welcome);
  auto* prompt = makeText(QStringLiteral("Devam etmek için işletme şifreni gir."), 14, QFont::Normal, true, card_);
  prompt->setAlignment(Qt::AlignHCenter);
  form->addWidget(prompt);

  auto* lockout = new NoteBox(Glyph::Timer, QString(), NoteTone::Error, card_);
  lockoutBox_ = lockout;
  lockoutLabel_ = lockout->label();
  lockoutBox_->hide();
  form->addWidget(lockoutBox_);

  pinHolder_ = new QWidget(card_);
  auto* holderRow = new QHBoxLayout(pinHolder_);
  // The holder's equal side margins are what shake shifts, keeping the field's width constant
  // while it moves.
  holderRow->setContentsMargins(kShakeMargin, 0, kShakeMargin, 0);
  pin_ = new AuthTextField(QStringLiteral("Şifre"), AuthIcon::Lock, pinHolder_);
  makePinInput(pin_);
  pin_->setRevealShowsState(true);
  pin_->setErrorTintsIcon(true);
  pin_->addRevealButton([this] {
    pinHidden_ = !pinHidden_;
    pin_->setObscured(pinHidden_);
  });
  pin_->setObscured(true);
  holderRow->addWidget(pin_);
  form->addWidget(pinHolder_);

  remember_ = new AuthCheckBox(QStringLiteral("Beni Hatırla"), [this] { signIn(); }, card_);
  form->addWidget(remember_, 0, Qt::AlignLeft);
  signIn_ = new BusyButton(QStringLiteral("Giriş Yap"), card_);
  signIn_->setLeadingGlyph(Glyph::Login);
  form->addWidget(signIn_);
  form->addWidget(new NoteBox(Glyph::Shield, QStringLiteral("Bu şifre yalnızca bu cihazda saklanır ve sunucuya gönderilmez."),
                              NoteTone::Brand, card_));

  // The footer: help on one side, the brand on the other; they wrap on a short width.
  auto* footer = new QWidget(this);
  auto* footerColumn = new QVBoxLayout(footer);
  footerColumn->setContentsMargins(0, 0, 0, 0);
  footerColumn->setSpacing(0);
  footerColumn->addWidget(new HorizontalRule(footer));
  auto* footerBody = new QWidget(footer);
  auto* flow = new FlowLayout(footerBody, 24, 4);
  flow->setContentsMargins(20, 8, 20, 8);
  QLabel* needHelp = makeText(QStringLiteral("Yardıma mı ihtiyacınız var?"), 13, QFont::Normal, true, footerBody);
  needHelp->setWordWrap(false);
  help_ = footerLink(Glyph::HeadsetMic, QStringLiteral("Destek Merkezi"), footerBody);
  contact_ = footerLink(Glyph::Mail, QStringLiteral("Bize Ulaşın"), footerBody);
  flow->addWidget(needHelp);
  flow->addWidget(help_);
  flow->addWidget(contact_);
  auto* brandGroup = new QWidget(footerBody);
  auto* brandRow = new QHBoxLayout(brandGroup);
  brandRow->setContentsMargins(0, 0, 0, 0);
  brandRow->setSpacing(8);
  brandRow->addWidget(new AppLogo(20, brandGroup));
  brandRow->addWidget(makeText(QStringLiteral("Zentrova"), 14, QFont::DemiBold, false, brandGroup));
  flow->addWidget(brandGroup);
  footerColumn->addWidget(footerBody);
  root->addWidget(footer);

  QObject::connect(pin_->input(), &QLineEdit::returnPressed, this, [this] { signIn(); });
  // textEdited fires only on user edits, so code that sets the text does not clear the "Şifre
  // yanlış" mark. The first keystroke after a wrong PIN clears it.
  QObject::connect(pin_->input(), &QLineEdit::textEdited, this, [this] {
    if (!wrongPin_) return;
    wrongPin_ = false;
    pin_->setError(std::nullopt);
  });
  QObject::connect(signIn_, &QPushButton::clicked, this, [this] { signIn(); });
  QObject::connect(help_, &QPushButton::clicked, this, [this] {
    if (services_.openHelpCenter) services_.openHelpCenter();
  });
  QObject::connect(contact_, &QPushButton::clicked, this, [this] {
    if (services_.openFeedback) services_.openFeedback();
  });
  // Sets an explicit tab order from the PIN through the sign-in button to the footer links.
  setTabOrder(pin_->input(), remember_);
  setTabOrder(remember_, signIn_);
  setTabOrder(signIn_, help_);
  setTabOrder(help_, contact_);
}

void OwnerLoginScreen::showBusiness() {
  // Without a business feed the name stays hidden and the application logo stays.
  if (!services_.business) return;
  auto apply = [this](const state::AsyncValue<shell::BusinessCard>& value) {
    const shell::BusinessCard* card = value.valueOrNull();
    const QString name = card ? card->name.trimmed() : QString();
    businessName_->setText(name);
    // The name is always refreshed and is hidden when blank, even when the logo URL is unchanged.
    businessName_->setVisible(!name.isEmpty());
    const QString url = card ? card->logoUrl.trimmed() : QString();
    // An unchanged URL returns early, so every business update does not reload or blank the logo.
    if (url == logoUrl_) return;
    logoUrl_ = url;
    // Clears the old picture first, so a previous business's logo never stays up during a new
    // load.
    logo_->setPicture({});
    if (url.isEmpty() || !services_.loadLogo) return;
    // A logo that cannot be loaded leaves the application logo in place.
    services_.loadLogo(url, this, [this, url](const QByteArray& bytes) {
      QPixmap picture;
      // Drops a late reply for a URL that is no longer current. For example, if the URL changes
      // from A to B before A's bytes arrive, A's bytes are ignored. Empty or undecodable bytes
      // keep the application logo.
      if (url == logoUrl_ && !bytes.isEmpty() && picture.loadFromData(bytes)) logo_->setPicture(picture);
    });
  };
  apply(services_.business->get());
  // The subscription can fire after the screen is gone, so each callback checks a guarded pointer
  // first.
  QPointer<OwnerLoginScreen> self(this);
  businessSubscription_ = services_.business->subscribe([self, apply](const auto& value) {
    if (self) apply(value);
  });
}

void OwnerLoginScreen::applyLayout() {
  // For a wide layout with a card shadow margin S and a window width of 1400, the available width
  // is 1400 - 48 = 1352 and the column is 440 + 2S. The brand panel then gets min(1200 - 440 - 2S
  // - 32, 1352 - 440 - 2S - 32) = 728 - 2S.
  const bool wide = width() >= kWideFrom;
  brand_->setVisible(wide);
  auto* row = static_cast<QHBoxLayout*>(body_->layout());
  const int side = wide ? 24 : 4;
  row->setContentsMargins(side, wide ? 24 : 8, side, wide ? 24 : 8);
  const int available = width() - 2 * side;
  // The card column: 440 beside the brand panel, the whole width (up to that) alone.
  const int column = wide ? kCardColumnWidth + 2 * AuthCard::kShadowMargin
                          : std::min(available, kCardColumnWidth + 2 * AuthCard::kShadowMargin);
  column_->setFixedWidth(column);
  if (wide) brand_->setFixedWidth(std::min(kLoginMaxWidth - column - row->spacing(), available - column - row->spacing()));
  card_->setElevated(true, wide ? 28 : 20);
}

void OwnerLoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void OwnerLoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!fadedIn_) {
    // The body fades in once; the effect goes when done (it would slow every repaint).
    fadedIn_ = true;
    // The effect is owned by body_, and its weak pointer guards the animation against the effect
    // being replaced or deleted before the fade ends.
    auto* effect = new QGraphicsOpacityEffect(body_);
    effect->setOpacity(0);
    body_->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kFadeInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QGraphicsOpacityEffect> weak(effect);
    QObject::connect(fade, &QVariantAnimation::valueChanged, this, [weak](const QVariant& v) {
      if (weak) weak->setOpacity(v.toReal());
    });
    QObject::connect(fade, &QVariantAnimation::finished, this, [this] { body_->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  // Focuses the PIN on every show unless a lockout is running, since the field is disabled then.
  if (!lockedUntil_) pin_->input()->setFocus(Qt::OtherFocusReason);
}

// Returns an empty string when there is no lockout, even if the label still holds an old message.
QString OwnerLoginScreen::lockoutText() const { return lockedUntil_ ? lockoutLabel_->text() : QString(); }

bool OwnerLoginScreen::showsBusinessLogo() const { return logo_->showsPicture(); }

OverlayDialog* OwnerLoginScreen::forcedChangeDialog() const {
  auto* dialog = dynamic_cast<OverlayDialog*>(forcedChange_.data());
  // Returns null once the dialog is gone or no longer present, even if it was opened earlier.
  return dialog && dialog->isPresent() ? dialog : nullptr;
}

bool OwnerLoginScreen::isShaking() const {
  return shakeAnimation_ && shakeAnimation_->state() == QAbstractAnimation::Running;
}

void OwnerLoginScreen::refreshLockStatus() {
  // checkLockStatus yields the lockout end time, if any. The countdown is always stopped first, so
  // a repeat call never stacks timers, and it restarts only while locked.
  lockedUntil_ = services_.lock.ownerAuth->checkLockStatus();
  countdown_.stop();
  if (lockedUntil_) countdown_.start();
  showLockout();
}

void OwnerLoginScreen::tickCountdown() {
  if (!lockedUntil_) return;
  const std::int64_t now = services_.lock.ownerAuth->clock().nowMicros();
  // lockedUntil_ is converted from milliseconds to microseconds to match the clock. An end of 5000
  // ms becomes 5,000,000 µs, and the lock lifts only when the time is strictly past that, so a
  // tick at exactly 5,000,000 keeps it.
  if (now > lockedUntil_->toMSecsSinceEpoch() * 1000) {
    countdown_.stop();
    lockedUntil_.reset();
  }
  showLockout();
}

void OwnerLoginScreen::showLockout() {
  const bool locked = lockedUntil_.has_value();
  if (locked)
    lockoutLabel_->setText(lockoutMessage(*lockedUntil_, services_.lock.ownerAuth->clock().nowMicros()));
  lockoutBox_->setVisible(locked);
  pin_->setEnabled(!locked);
  // Focus returns to the PIN only when the lockout is off and the screen is visible and idle.
  // Otherwise it could steal focus during a sign-in or after one succeeds.
  if (!locked && isVisible() && !busy_ && !success_) pin_->input()->setFocus(Qt::OtherFocusReason);
  updateButton();
}

void OwnerLoginScreen::updateButton() {
  signIn_->setBusy(busy_);
  signIn_->setLeadingGlyph(success_ ? Glyph::Check : Glyph::Login);
  // The button can only be pressed when nothing is pending, no sign-in has succeeded and no
  // lockout is running.
  signIn_->setEnabled(!busy_ && !success_ && !lockedUntil_);
}

void OwnerLoginScreen::setBusy(bool busy) {
  busy_ = busy;
  updateButton();
}

void OwnerLoginScreen::signIn() {
  // The same guards as the button apply here, because Return and the checkbox reach signIn without
  // going through the button.
  if (lockedUntil_ || busy_ || success_) return;
  if (pin_->text().isEmpty()) {
    pin_->setError(QStringLiteral("Şifre gerekli"));
    return;
  }
  pin_->setError(std::nullopt);
  setBusy(true);
  const QString pin = pin_->text();
  // verifyPasswordOnly only checks the PIN; opening the lock is done separately in openLock. The
  // screen is passed as the callback's context.
  services_.lock.ownerAuth->verifyPasswordOnly(pin, this, [this, pin](bool right) {
    if (right)
      onRightPin(pin);
    else
      onWrongPin();
  });
}

void OwnerLoginScreen::onWrongPin() {
  // The failure is recorded before the lock status is reread, so this attempt can itself trigger
  // the lockout.
  services_.lock.ownerAuth->recordFailedAttempt();
  setBusy(false);
  wrongPin_ = true;
  pin_->setError(QStringLiteral("Şifre yanlış"));
  shake();
  refreshLockStatus();
}

void OwnerLoginScreen::onRightPin(const QString& pin) {
  OwnerAuthController* auth = services_.lock.ownerAuth;
  auth->resetFailedStreak();
  // With a change due, busy is cleared and the lock stays shut until the dialog returns a new PIN.
  if (auth->isPasswordChangeDue()) {
    setBusy(false);
    promptForcedChange(pin);
    return;
  }
  openLock(pin);
}

void OwnerLoginScreen::promptForcedChange(const QString& currentPin) {
  auto* body = new ForcedChangeBody(services_.lock.ownerAuth, currentPin);
  // The dialog is placed on the top-level window rather than on this screen.
  auto* dialog = new OverlayDialog(window(), body, false);
  forcedChange_ = dialog;
  QPointer<OwnerLoginScreen> self(this);
  dialog->setResultHandler([self](const QVariant& result) {
    if (!self) return;
    // Cancelled: the lock stays closed and the button is usable again.
    if (result.isValid()) self->openLock(result.toString());
  });
  dialog->open();
  body->first()->input()->setFocus(Qt::PopupFocusReason);
}

// success_ disables the button and swaps in the check glyph. The transition starts after
// kSuccessPauseMs, and "remember" is read now, not after that pause.
void OwnerLoginScreen::openLock(const QString& pin) {
  setBusy(false);
  success_ = true;
  updateButton();
  QPointer<OwnerLoginScreen> self(this);
  OwnerAuthController* auth = services_.lock.ownerAuth;
  const bool remember = remember_->isChecked();
  QTimer::singleShot(kSuccessPauseMs, this, [self, auth, pin, remember] {
    if (!self) return;
    playLockTransition(
        self,
        [self, auth, pin, remember](std::function<void()> release) {
          // verifyPassword runs with a null context, so its callback can arrive after the screen
          // is gone; `self` is checked before the screen is touched. release is always called, so
          // the transition ends whether the lock opened or not.
          auth->verifyPassword(pin, remember, nullptr, [self, release](bool opened) {
            if (!opened && self) {
              // Changed elsewhere meanwhile: back to the form.
              self->success_ = false;
              self->updateButton();
            }
            release();
          });
        },
        true);
  });
}

void OwnerLoginScreen::shake() {
  if (!shakeAnimation_) {
    shakeAnimation_ = new QVariantAnimation(this);
    shakeAnimation_->setStartValue(0.0);
    shakeAnimation_->setEndValue(1.0);
    shakeAnimation_->setDuration(kShakeMs);
    QObject::connect(shakeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      const qreal t = v.toReal();
      // dx = round(3 · sin(6πt) · (1 − t)) gives three swings that fade out. At t = 1/12, 3 · 1 ·
      // 0.917 = 2.75 rounds to 3, so the margins become 7 and 1. Their sum stays 8, and dx ends at
      // 0 when t = 1.
      const int dx = static_cast<int>(std::lround(3 * std::sin(6 * M_PI * t) * (1 - t)));
      pinHolder_->layout()->setContentsMargins(kShakeMargin + dx, 0, kShakeMargin - dx, 0);
    });
  }
  // stop followed by start restarts the shake from zero if a wrong PIN arrives while it is still
  // running.
  shakeAnimation_->stop();
  shakeAnimation_->start();
}

}  // namespace zentrova
