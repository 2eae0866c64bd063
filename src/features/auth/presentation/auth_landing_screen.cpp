#include "features/auth/presentation/auth_landing_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "core/data/error_text.h"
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

constexpr int kCardMaxWidth = 420;
constexpr int kNarrowSideMargin = 24;

const QString kStaffLoginLocation = QStringLiteral("/staff-login");

// An icon in a rounded square tinted with the primary colour.
class IconBadge : public QWidget {
 public:
  IconBadge(AuthIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const QPixmap glyph = authIconPixmap(icon_, palette().color(QPalette::Highlight), 22, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 22) / 2.0, (height() - 22) / 2.0), glyph);
  }

 private:
  AuthIcon icon_;
};

QWidget* featureTile(AuthIcon icon, const QString& title, const QString& description, QWidget* parent) {
  auto* tile = new QWidget(parent);
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(6);
  layout->addWidget(new IconBadge(icon, tile), 0, Qt::AlignHCenter);
  layout->addSpacing(2);
  auto* heading = new QLabel(title, tile);
  QFont headingFont = heading->font();
  headingFont.setPixelSize(13);
  headingFont.setBold(true);
  heading->setFont(headingFont);
  heading->setAlignment(Qt::AlignHCenter);
  layout->addWidget(heading);
  auto* text = new ToneLabel(description, QPalette::PlaceholderText, tile);
  QFont textFont = text->font();
  textFont.setPixelSize(12);
  text->setFont(textFont);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(text);
  layout->addStretch(1);
  return tile;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setProperty("variant", QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  button->setAutoDefault(false);
  return button;
}

// A 130 × 130 field of dots, one every 16 pixels, starting 2.4 pixels in from its corner.
void paintDotField(QPainter& p, const QPointF& origin, const QColor& color) {
  constexpr double kSize = 130, kStep = 16, kRadius = 2.4;
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (double x = kRadius; x < kSize; x += kStep)
    for (double y = kRadius; y < kSize; y += kStep) p.drawEllipse(origin + QPointF(x, y), kRadius, kRadius);
}

}  // namespace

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

  card_ = new AuthCard(page_);
  card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* content = new QVBoxLayout(card_);
  content->setSpacing(0);
  pageLayout->addStretch(1);
  auto* cardRow = new QHBoxLayout;
  cardRow->addStretch(0);
  cardRow->addWidget(card_, 1);
  cardRow->addStretch(0);
  pageLayout->addLayout(cardRow);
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
  password_->addRevealButton([this] { setObscured(!password_->isObscured()); });
  content->addWidget(password_);
  content->addSpacing(6);

  auto* optionsRow = new QHBoxLayout;
  optionsRow->setSpacing(8);
  rememberMe_ = new AuthCheckBox(QStringLiteral("Beni Hatırla"), card_);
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
  stripRow->setContentsMargins(0, 4, 0, 24);
  stripRow->addStretch(1);
  auto* tiles = new QWidget(featureStrip_);
  tiles->setMaximumWidth(kCardMaxWidth);
  tiles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* tilesRow = new QHBoxLayout(tiles);
  tilesRow->setContentsMargins(0, 0, 0, 0);
  tilesRow->setSpacing(12);
  for (const LandingFeature& feature : landingFeatures(services_.app.config().server.postgres,
                                                              !services_.app.config().fileServiceBaseUrl.isEmpty()))
    tilesRow->addWidget(featureTile(feature.icon, feature.title, feature.description, tiles), 1);
  stripRow->addWidget(tiles, 100);
  stripRow->addStretch(1);
  // Under the card on the page that scrolls: a short window scrolls both, rather than the
  // strip standing over the card's foot.
  static_cast<QVBoxLayout*>(page_->layout())->addWidget(featureStrip_);

  QObject::connect(email_->input(), &QLineEdit::returnPressed, this, [this] { password_->input()->setFocus(); });
  QObject::connect(password_->input(), &QLineEdit::returnPressed, this, [this] { submit(); });
  QObject::connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
  QObject::connect(forgot_, &QPushButton::clicked, this, [this] { openForgotPassword(); });
  QObject::connect(signUp_, &QPushButton::clicked, this, [this] { openSignUp(); });
  QObject::connect(staffLogin_, &QPushButton::clicked, this, [this] { openStaffLogin(); });
}

bool AuthLandingScreen::rememberMe() const { return rememberMe_->isChecked(); }

void AuthLandingScreen::applyLayout(bool wide) {
  wide_ = wide;
  card_->setElevated(wide, 28);
  card_->setMaximumWidth(wide ? kCardMaxWidth + 2 * AuthCard::kShadowMargin : QWIDGETSIZE_MAX);
  const int side = wide ? 16 : kNarrowSideMargin;
  page_->layout()->setContentsMargins(side, wide ? 12 : 32, side, wide ? 0 : 32);
  orDivider_->setVisible(wide);
  featureStrip_->setVisible(wide);
  update();
}

void AuthLandingScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideLayoutMinWidth;
  if (wide != wide_) applyLayout(wide);
}

void AuthLandingScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(wide_ ? QPalette::AlternateBase : QPalette::Window));
  if (!wide_) return;
  // Decorations behind the card; they take no input (painted, not widgets).
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = palette().color(QPalette::Highlight);
  QColor circle = primary;
  circle.setAlphaF(0.07f);
  p.setPen(Qt::NoPen);
  p.setBrush(circle);
  p.drawEllipse(QRectF(-20, -20, 200, 200));
  p.drawEllipse(QRectF(width() - 180, height() - 180, 200, 200));
  QColor dots = primary;
  dots.setAlphaF(0.12f);
  paintDotField(p, QPointF(32, 32), dots);
  paintDotField(p, QPointF(width() - 32 - 130, height() - 32 - 130), dots);
}

void AuthLandingScreen::setObscured(bool obscured) { password_->setObscured(obscured); }

void AuthLandingScreen::setBusy(bool busy) {
  busy_ = busy;
  signIn_->setBusy(busy);
  forgot_->setEnabled(!busy);
  signUp_->setEnabled(!busy);
  staffLogin_->setEnabled(!busy);
}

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
          try {
            std::rethrow_exception(error);
          } catch (const auth::AuthException& e) {
            showAuthSnackBar(services_.messenger, authErrorMessage(e));
          } catch (...) {
            showAuthSnackBar(services_.messenger,
                             QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
          }
        }
        setBusy(false);
      });
}

PasswordResetDialog* AuthLandingScreen::openForgotPassword() {
  if (busy_) return nullptr;
  return startPasswordReset(this, services_.app.authRepository(), services_.messenger, email_->text());
}

void AuthLandingScreen::openSignUp() {
  if (busy_ || !services_.navigator.pushPage) return;
  services_.navigator.pushPage(new EmailAuthScreen(services_, true, email_->text().trimmed()));
}

void AuthLandingScreen::openStaffLogin() {
  if (busy_ || !services_.navigator.push) return;
  services_.navigator.push(kStaffLoginLocation);
}

}  // namespace zentrova
