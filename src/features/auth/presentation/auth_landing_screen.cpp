/*
 * Builds the owner's sign-in page: a card with e-mail and password fields, a sign-in button and
 * links, on a scrolling page with a strip of feature tiles that describe this installation's
 * storage. Width decides the look. From kWideLayoutMinWidth up, the card is elevated, the strip
 * and the "veya" divider show and decorations are painted; wider still, the strip moves from under
 * the card into a column beside it. resizeEvent drives applyLayout and placeFeatureStrip, which
 * both key on wide_ and stripBeside_. While a sign-in runs, setBusy locks the links, and submit,
 * openForgotPassword, openSignUp and openStaffLogin all refuse.
 */
#include "features/auth/presentation/auth_landing_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "core/data/error_text.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/app_logo.h"
#include "features/auth/presentation/auth_form_rules.h"
#include "platform/docstore/postgres_backend.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/password_reset.h"
#include "features/auth/presentation/widgets/auth_card.h"
#include "features/auth/presentation/widgets/auth_check_box.h"
#include "features/auth/presentation/widgets/auth_icons.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/tone_label.h"

namespace zentrova {

namespace {

// The card's width in the wide layout, without its shadow; placeFeatureStrip also caps the tile
// row under the card at this width.
constexpr int kCardMaxWidth = 420;
// Left and right page margin in the narrow layout; the wide layout uses 16.
constexpr int kNarrowSideMargin = 24;
// The feature strip as a column beside the card: its width and its gap from the card's shadow.
constexpr int kStripColumnWidth = 290;
constexpr int kStripGap = 28;
// The side margins, the card with its shadow, the gap and the column.
constexpr int kStripBesideMinWidth = 2 * 16 + kCardMaxWidth + 2 * AuthCard::kShadowMargin + kStripGap + kStripColumnWidth + 24;

// Route location that openStaffLogin hands to the navigator's push hook.
const QString kStaffLoginLocation = QStringLiteral("/staff-login");

// An icon in a rounded square tinted with the primary colour.
class IconBadge : public QWidget {
 public:
  // Fixed at 44 × 44, so the 22-pixel glyph sits 11 pixels in from each side.
  IconBadge(AuthIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The square is the Highlight colour at 12 % opacity, and the glyph on top is drawn in full
    // Highlight.
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    // The device pixel ratio is passed along with the 22-pixel logical size.
    const QPixmap glyph = authIconPixmap(icon_, palette().color(QPalette::Highlight), 22, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 22) / 2.0, (height() - 22) / 2.0), glyph);
  }

 private:
  AuthIcon icon_;
};

// One feature: under the card, the icon above its centred texts; beside it, the icon before
// its texts, so that the three stack as a short column.
class FeatureTile : public QWidget {
 public:
  // Built in the under-card arrangement; placeFeatureStrip later calls setBeside(true) when the
  // strip becomes a column.
  FeatureTile(AuthIcon icon, const QString& title, const QString& description, QWidget* parent)
      : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    badge_ = new IconBadge(icon, this);
    layout_->addWidget(badge_);
    texts_ = new QVBoxLayout;
    texts_->setSpacing(6);
    heading_ = new QLabel(title, this);
    QFont headingFont = heading_->font();
    headingFont.setPixelSize(13);
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    texts_->addWidget(heading_);
    text_ = new ToneLabel(description, QPalette::PlaceholderText, this);
    QFont textFont = text_->font();
    textFont.setPixelSize(12);
    text_->setFont(textFont);
    text_->setWordWrap(true);
    texts_->addWidget(text_);
    // The trailing stretch keeps heading and text at the top when tiles in one row differ in
    // height.
    texts_->addStretch(1);
    // The texts get the stretch factor, so in the beside arrangement they, not the badge, take the
    // spare width.
    layout_->addLayout(texts_, 1);
    setBeside(false);
  }

  // Switches a tile between the two arrangements in place, without rebuilding it. Beside: the
  // badge is top-aligned to the left of left-aligned texts, with 14 px between and no side
  // margins. Under: the badge is centred above centred texts, with 4 px side margins.
  void setBeside(bool beside) {
    layout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setContentsMargins(beside ? 0 : 4, 0, beside ? 0 : 4, 0);
    layout_->setSpacing(beside ? 14 : 8);
    layout_->setAlignment(badge_, beside ? Qt::AlignTop : Qt::AlignHCenter);
    texts_->setSpacing(beside ? 2 : 6);
    heading_->setAlignment(beside ? Qt::AlignLeft : Qt::AlignHCenter);
    text_->setAlignment((beside ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop);
  }

 private:
  // Outer box whose direction setBeside flips.
  QBoxLayout* layout_;
  IconBadge* badge_;
  // Column holding the heading and the description.
  QVBoxLayout* texts_;
  QLabel* heading_;
  QLabel* text_;
};

// Makes the card's flat link buttons: pointing-hand cursor, not auto-default, and marked with the
// "text" variant property.
QPushButton* textButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("variant", QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  return button;
}

// A 130 × 130 field of dots, one every 16 pixels, starting 2.4 pixels in from its corner.
void paintDotField(QPainter& p, const QPointF& origin, const QColor& color) {
  // x and y each take 2.4, 18.4, … 114.4, which is eight values; the next, 130.4, is past the
  // edge, so each field has 64 dots.
  constexpr double kSize = 130, kStep = 16, kRadius = 2.4;
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (double x = kRadius; x < kSize; x += kStep)
    for (double y = kRadius; y < kSize; y += kStep) p.drawEllipse(origin + QPointF(x, y), kRadius, kRadius);
}

}  // namespace

// Picks the tile texts from the connection string. An empty string means the embedded store: data
// stays local, and the tiles name what leaves the computer (barcode look-ups, plus images when
// fileService is true). Otherwise the TLS mode read from the string picks the first tile's
// wording, followed by a shared-records tile. The speed tile comes last in both branches.
std::vector<LandingFeature> landingFeatures(const QString& serverConninfo, bool fileService) {
  std::vector<LandingFeature> out;
  if (serverConninfo.isEmpty()) {
    out.push_back({AuthIcon::Shield, QStringLiteral("Güvenli"),
                   fileService ? QStringLiteral("Verileriniz bu bilgisayarda kalır; yalnızca barkod sorguları ürün "
                                                "veritabanlarına, logo ve geri bildirim görselleri dosya servisine gider.")
                               : QStringLiteral("Verileriniz bu bilgisayarda kalır; yalnızca barkod sorguları ürün "
                                                "veritabanlarına gider.")});
    out.push_back({AuthIcon::Computer, QStringLiteral("Bu Bilgisayarda"),
                   QStringLiteral("Yedekleri işletme sahibi Ayarlar'daki Veri Yedekleme'den alır.")});
  } else {
    // Only Required gets the title "Güvenli"; the two weaker modes are titled "Bağlantı", so the
    // strip does not call an unencrypted connection secure.
    switch (docstore::serverTlsOf(serverConninfo)) {
      case docstore::ServerTls::Required:
        out.push_back({AuthIcon::Shield, QStringLiteral("Güvenli"),
                       QStringLiteral("Sunucuyla bağlantı TLS ile şifrelenir.")});
        break;
      case docstore::ServerTls::IfServerOffers:
        out.push_back({AuthIcon::Shield, QStringLiteral("Bağlantı"),
                       QStringLiteral("Sunucuyla bağlantı yalnızca sunucu TLS kullanıyorsa şifrelenir.")});
        break;
      case docstore::ServerTls::Off:
        out.push_back({AuthIcon::Shield, QStringLiteral("Bağlantı"),
                       QStringLiteral("Sunucuyla bağlantı şifrelenmez (TLS kapalı).")});
        break;
    }
    out.push_back({AuthIcon::Store, QStringLiteral("Ortak Kayıt"),
                   QStringLiteral("Veriler işletmenin sunucusunda, dükkândaki bilgisayarlar arasında ortaktır.")});
  }
  out.push_back({AuthIcon::Bolt, QStringLiteral("Hızlı & Kolay"), QStringLiteral("Zaman kazandıran pratik çözümler.")});
  return out;
}

// build must come first because the later calls touch its widgets. applyLayout is called
// explicitly because wide_ starts false and resizeEvent only re-applies it on a change. Without
// this call, the narrow margins and the hidden strip and divider would never be set up.
AuthLandingScreen::AuthLandingScreen(AuthScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("authLandingScreen"));
  build();
  setObscured(true);
  applyLayout(width() >= kWideLayoutMinWidth);
}

AuthLandingScreen::~AuthLandingScreen() = default;

void AuthLandingScreen::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // In the narrow layout the page scrolls when the card and the strip under it exceed the height;
  // horizontal scrolling is off, so the page always fits the width.
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  root->addWidget(scroll_, 1);

  page_ = new QWidget(scroll_);
  auto* pageLayout = new QVBoxLayout(page_);
  pageLayout->setSpacing(0);
  scroll_->setWidget(page_);
  // The screen paints the background and the decorations behind the scrolling card.
  scroll_->viewport()->setAutoFillBackground(false);
  page_->setAutoFillBackground(false);

  // The card sits in cardRow_ between two stretches of the page column, so it is centred
  // vertically when there is room.
  card_ = new AuthCard(page_);
  card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* content = new QVBoxLayout(card_);
  content->setSpacing(0);
  pageLayout->addStretch(1);
  // Left empty here; placeFeatureStrip fills it with the card and, in the beside arrangement, the
  // strip.
  cardRow_ = new QHBoxLayout;
  cardRow_->setSpacing(0);
  pageLayout->addLayout(cardRow_);
  pageLayout->addStretch(1);

  // Header.
  content->addWidget(new AppLogo(72, card_), 0, Qt::AlignHCenter);
  content->addSpacing(12);
  auto* brand = new QLabel(QStringLiteral("Zentrova"), card_);
  QFont brandFont = brand->font();
  brandFont.setPixelSize(28);
  brandFont.setBold(true);
  brand->setFont(brandFont);
  brand->setAlignment(Qt::AlignHCenter);
  content->addWidget(brand);
  content->addSpacing(2);
  auto* subtitle = new ToneLabel(QStringLiteral("İşletme sahibi girişi"), QPalette::PlaceholderText, card_);
  QFont subtitleFont = subtitle->font();
  subtitleFont.setPixelSize(15);
  subtitle->setFont(subtitleFont);
  subtitle->setAlignment(Qt::AlignHCenter);
  content->addWidget(subtitle);
  content->addSpacing(24);

  // Fields.
  email_ = new AuthTextField(QStringLiteral("E-posta"), std::nullopt, card_);
  email_->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  content->addWidget(email_);
  content->addSpacing(12);
  password_ = new AuthTextField(QStringLiteral("Şifre"), std::nullopt, card_);
  password_->input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  // The reveal button reads the field's current obscured state and sets the opposite through
  // setObscured.
  password_->addRevealButton([this] { setObscured(!password_->isObscured()); });
  content->addWidget(password_);
  content->addSpacing(6);

  auto* optionsRow = new QHBoxLayout;
  optionsRow->setSpacing(8);
  // The box is given submit as its callback and starts checked.
  rememberMe_ = new AuthCheckBox(QStringLiteral("Beni Hatırla"), [this] { submit(); }, card_);
  rememberMe_->setChecked(true);
  QFont smallFont = rememberMe_->font();
  smallFont.setPixelSize(13);
  rememberMe_->setFont(smallFont);
  optionsRow->addWidget(rememberMe_);
  // A sign-in on the shop's server ends with the application (its password is kept in memory
  // only): a box that promised otherwise would be untrue there.
  if (!services_.app.config().server.postgres.isEmpty()) rememberMe_->hide();
  optionsRow->addStretch(1);
  forgot_ = textButton(QStringLiteral("Şifremi Unuttum"), card_);
  optionsRow->addWidget(forgot_);
  content->addLayout(optionsRow);
  content->addSpacing(14);

  // setBusy toggles this button's busy state; the arrow icon follows the label.
  signIn_ = new BusyButton(QStringLiteral("Giriş Yap"), card_);
  signIn_->setTrailingIcon(AuthIcon::ArrowForward);
  content->addWidget(signIn_);
  content->addSpacing(16);

  // Links.
  orDivider_ = new QWidget(card_);
  auto* dividerRow = new QHBoxLayout(orDivider_);
  dividerRow->setContentsMargins(0, 0, 0, 0);
  dividerRow->setSpacing(12);
  dividerRow->addWidget(new HorizontalRule(orDivider_), 1, Qt::AlignVCenter);
  auto* orLabel = new ToneLabel(QStringLiteral("veya"), QPalette::PlaceholderText, orDivider_);
  orLabel->setFont(smallFont);
  dividerRow->addWidget(orLabel);
  dividerRow->addWidget(new HorizontalRule(orDivider_), 1, Qt::AlignVCenter);
  content->addWidget(orDivider_);
  content->addSpacing(4);
  signUp_ = textButton(QStringLiteral("İşletme hesabın yok mu? Kayıt Ol"), card_);
  content->addWidget(signUp_, 0, Qt::AlignHCenter);
  staffLogin_ = textButton(QStringLiteral("Personelsin? Personel Girişi"), card_);
  content->addWidget(staffLogin_, 0, Qt::AlignHCenter);

  // Feature strip (wide layout only).
  featureStrip_ = new QWidget(page_);
  auto* stripRow = new QHBoxLayout(featureStrip_);
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->addStretch(1);
  stripTiles_ = new QWidget(featureStrip_);
  stripTiles_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The layout is not kept in a variable; later code reaches it through stripTiles_->layout() and
  // casts it back to QBoxLayout.
  new QBoxLayout(QBoxLayout::LeftToRight, stripTiles_);
  stripTiles_->layout()->setContentsMargins(0, 0, 0, 0);
  // Tiles are built once, from the configuration at construction, and each gets an equal stretch.
  for (const LandingFeature& feature : landingFeatures(services_.app.config().server.postgres,
                                                              !services_.app.config().fileServiceBaseUrl.isEmpty()))
    static_cast<QBoxLayout*>(stripTiles_->layout())
        ->addWidget(new FeatureTile(feature.icon, feature.title, feature.description, stripTiles_), 1);
  stripRow->addWidget(stripTiles_, 100);
  stripRow->addStretch(1);
  // First placement: wide_ is still false here, so the strip goes under the card.
  placeFeatureStrip();

  // Enter in the e-mail field moves to the password; Enter in the password field submits.
  QObject::connect(email_->input(), &QLineEdit::returnPressed, this, [this] { password_->input()->setFocus(); });
  QObject::connect(password_->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
  QObject::connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
  QObject::connect(forgot_, &QPushButton::clicked, this, [this] { openForgotPassword(); });
  QObject::connect(signUp_, &QPushButton::clicked, this, [this] { openSignUp(); });
  QObject::connect(staffLogin_, &QPushButton::clicked, this, [this] { openStaffLogin(); });
}

bool AuthLandingScreen::rememberMe() const { return rememberMe_->isChecked(); }

// Sets wide_ first, because placeFeatureStrip and paintEvent read it. Wide: the card is elevated
// and capped at 420 plus its shadow, with 16 px sides, 12 px top and no bottom margin. Narrow: the
// card width is unbounded, with 24 px sides, 32 px top and bottom, and no divider or strip.
void AuthLandingScreen::applyLayout(bool wide) {
  wide_ = wide;
  card_->setElevated(wide, 28);
  card_->setMaximumWidth(wide ? kCardMaxWidth + 2 * AuthCard::kShadowMargin : QWIDGETSIZE_MAX);
  const int side = wide ? 16 : kNarrowSideMargin;
  page_->layout()->setContentsMargins(side, wide ? 12 : 32, side, wide ? 0 : 32);
  orDivider_->setVisible(wide);
  featureStrip_->setVisible(wide);
  placeFeatureStrip();
  // Repaints so the background colour and the decorations follow the new layout.
  update();
}

// Example: in the wide layout, at a width of at least kStripBesideMinWidth (794 plus twice the
// card's shadow margin), the strip is a column to the card's right. Between 700 and that width it
// stands under the card.
void AuthLandingScreen::placeFeatureStrip() {
  const bool beside = wide_ && width() >= kStripBesideMinWidth;
  // Skips rebuilding when the arrangement is unchanged. The count test lets the first call
  // through, since cardRow_ starts empty and stripBeside_ starts false.
  if (beside == stripBeside_ && cardRow_->count() > 0) return;
  stripBeside_ = beside;
  auto* pageLayout = static_cast<QVBoxLayout*>(page_->layout());
  // The strip is taken out of the page layout and all of cardRow_'s items are deleted before both
  // are re-added. Deleting a layout item leaves the card widget itself alive.
  pageLayout->removeWidget(featureStrip_);
  while (QLayoutItem* item = cardRow_->takeAt(0)) delete item;
  // The card and, where the window is wide enough, the strip as a column at its side: a
  // laptop's screen holds both whole. Narrower, the strip stands under the card on the page
  // that scrolls, never over the card's foot.
  cardRow_->addStretch(beside ? 1 : 0);
  // Under the card, the card takes stretch 1 and fills the row up to its maximum width. Beside the
  // strip, the stretches at both ends share the spare width.
  cardRow_->addWidget(card_, beside ? 0 : 1);
  // Beside the strip the card keeps its full width; the stretches take what is left.
  card_->setMinimumWidth(beside ? kCardMaxWidth + 2 * AuthCard::kShadowMargin : 0);
  if (beside) {
    cardRow_->addSpacing(kStripGap);
    cardRow_->addWidget(featureStrip_, 0, Qt::AlignVCenter);
    cardRow_->addStretch(1);
  } else {
    cardRow_->addStretch(0);
    // Appended after the page's closing stretch, so the strip follows the centred card at the foot
    // of the scrolling page.
    pageLayout->addWidget(featureStrip_);
  }
  featureStrip_->layout()->setContentsMargins(0, beside ? 0 : 4, 0, beside ? 0 : 24);
  featureStrip_->setMinimumWidth(beside ? kStripColumnWidth : 0);
  featureStrip_->setMaximumWidth(beside ? kStripColumnWidth : QWIDGETSIZE_MAX);
  // Under the card, the tile row is capped at kCardMaxWidth to line up with the card; as a column
  // it gets the column width.
  stripTiles_->setMaximumWidth(beside ? kStripColumnWidth : kCardMaxWidth);
  auto* tiles = static_cast<QBoxLayout*>(stripTiles_->layout());
  tiles->setDirection(beside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  tiles->setSpacing(beside ? 22 : 12);
  // Each tile is switched too; the dynamic_cast skips the box's other children, such as its layout
  // object.
  for (QObject* child : stripTiles_->children())
    if (auto* tile = dynamic_cast<FeatureTile*>(child)) tile->setBeside(beside);
}

void AuthLandingScreen::showEvent(QShowEvent* event) {
  // Calls the base show handler before moving the focus.
  QWidget::showEvent(event);
  // The page that was left (a member's shell, the staff sign-in, the sign-up) took the focus
  // with it: typing goes to the e-mail field.
  focusFirstFieldOf(this, false);
}

void AuthLandingScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only crossing the 700 threshold re-applies the layout. Any other resize can still cross the
  // beside threshold, so the strip is re-placed; placeFeatureStrip returns early when nothing
  // changes.
  const bool wide = width() >= kWideLayoutMinWidth;
  if (wide != wide_) applyLayout(wide);
  else placeFeatureStrip();
}

void AuthLandingScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The scroll viewport and the page do not fill their own backgrounds, so this fill and the
  // decorations show through them.
  p.fillRect(rect(), palette().color(wide_ ? QPalette::AlternateBase : QPalette::Window));
  if (!wide_) return;
  // Decorations behind the card; they take no input (painted, not widgets).
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = palette().color(QPalette::Highlight);
  QColor circle = primary;
  circle.setAlphaF(0.07f);
  p.setPen(Qt::NoPen);
  p.setBrush(circle);
  // One 200-pixel circle sits off the top-left corner and one off the bottom-right, each reaching
  // 20 px past the edges.
  p.drawEllipse(QRectF(-20, -20, 200, 200));
  p.drawEllipse(QRectF(width() - 180, height() - 180, 200, 200));
  QColor dots = primary;
  dots.setAlphaF(0.12f);
  // Dot fields sit 32 px in from the top-left and bottom-right corners; the second origin also
  // subtracts the 130-pixel field size.
  paintDotField(p, QPointF(32, 32), dots);
  paintDotField(p, QPointF(width() - 32 - 130, height() - 32 - 130), dots);
}

void AuthLandingScreen::setObscured(bool obscured) { password_->setObscured(obscured); }

// Starts the button's busy state and disables the links, but the fields stay editable; busy_ is
// what makes submit and the openers refuse.
void AuthLandingScreen::setBusy(bool busy) {
  busy_ = busy;
  signIn_->setBusy(busy);
  forgot_->setEnabled(!busy);
  signUp_->setEnabled(!busy);
  staffLogin_->setEnabled(!busy);
}

// Both fields are validated and both errors shown before returning, so the user sees every problem
// at once. On a pass, the e-mail is trimmed and the password is sent as typed.
void AuthLandingScreen::submit() {
  if (busy_) return;  // Enter in the password field while a request runs
  const auto emailError = auth_form::validateEmail(email_->text());
  const auto passwordError = auth_form::validateSignInPassword(password_->text());
  email_->setError(emailError);
  password_->setError(passwordError);
  if (emailError || passwordError) return;

  setBusy(true);
  const QString email = email_->text().trimmed();
  const QString password = password_->text();
  // The password is checked on a worker while the ring turns; the answer is dropped when the
  // screen is gone by then.
  services_.app.authRepository().signInWithEmail(
      email, password, this, [this](std::optional<auth::UserCredential>, std::exception_ptr error) {
        if (error) {
          // The error is rethrown to tell an AuthException, which has its own message text, from
          // anything else, which gets a generic prefix.
          try {
            std::rethrow_exception(error);
          } catch (const auth::AuthException& e) {
            showAuthSnackBar(services_.messenger, authErrorMessage(e));
          } catch (...) {
            showAuthSnackBar(services_.messenger,
                             QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
          }
        }
        // Reached on success as well as on failure.
        setBusy(false);
      });
}

// Returns the dialog from startPasswordReset, or nullptr while a sign-in runs; the e-mail is
// passed untrimmed.
PasswordResetDialog* AuthLandingScreen::openForgotPassword() {
  if (busy_) return nullptr;
  return startPasswordReset(this, services_.app.authRepository(), services_.messenger, email_->text());
}

void AuthLandingScreen::openSignUp() {
  // Does nothing without the pushPage hook. The new screen opens in sign-up mode, with the trimmed
  // e-mail carried over.
  if (busy_ || !services_.navigator.pushPage) return;
  services_.navigator.pushPage(new EmailAuthScreen(services_, true, email_->text().trimmed()));
}

void AuthLandingScreen::openStaffLogin() {
  // Does nothing while busy or when the navigator has no push hook.
  if (busy_ || !services_.navigator.push) return;
  services_.navigator.push(kStaffLoginLocation);
}

}  // namespace zentrova
