#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/services/whatsapp_share.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

std::optional<WhatsappTemplate> initialWhatsappTemplate(const WhatsappTemplateList& active) {
  if (auto effective = resolveEffectiveTemplate(active)) return effective;
  if (!active.empty()) return active.front();
  return std::nullopt;
}

namespace {
using settings_look::kBrand;

const QColor kWhatsappGreen(0x25, 0xD3, 0x66);

class WhatsappSheetContent : public QWidget {
 public:
  WhatsappSheetContent(AppContext& app, FeatureProviders& providers, MessengerKey messenger,
                       std::optional<BankInfo> bank, QString name, std::optional<QString> phone, double amount)
      : app_(app), messenger_(std::move(messenger)), bank_(std::move(bank)), name_(std::move(name)),
        phone_(std::move(phone)), amount_(amount) {
    setObjectName(QStringLiteral("whatsappTemplateSheet"));
    SettingsProviders& settings = providers.get<SettingsProviders>();
    repository_ = std::make_shared<WhatsappTemplateRepository>(settings.whatsappTemplateRepositoryProvider());
    templates_ = settings.whatsappTemplatesStreamProvider();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 8, 0, 0);
    subscription_ = templates_->subscribe([this](const auto&) { rebuild(); });
    rebuild();
  }

  QString previewText() const { return preview_; }
  std::optional<QString> selectedId() const { return selected_; }
  void choose(const QString& id) {
    selected_ = id;
    rebuild();
  }

  void send() {
    if (sending_ || !chosen_) return;
    sending_ = true;
    rebuild();
    const WhatsappTemplate chosen = *chosen_;
    if (shareDebtViaWhatsApp(app_.launcher(), app_.config(), bank_, name_, phone_, chosen.content, amount_) ==
        LaunchResult::failed)
      if (Messenger* m = messenger_.currentState()) m->showSnackBar(kWhatsappLaunchFailedMessage);
    try {
      repository_->incrementUsage(chosen.id);
    } catch (...) {
      // a failed usage count is not worth a message
    }
    closeSheet(this);
  }

 private:
  void clear() {
    while (QLayoutItem* item = column_->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
  }

  QLabel* text(const QString& t, qreal px, bool bold = false, bool muted = false) {
    auto* l = new QLabel(t, this);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(int(px));
    f.setBold(bold);
    l->setFont(f);
    if (muted) l->setForegroundRole(QPalette::PlaceholderText);
    column_->addWidget(l);
    return l;
  }

  void rebuild() {
    clear();
    const auto& v = templates_->get();
    if (v.isLoading()) {
      text(QStringLiteral("Yükleniyor…"), 14, false, true);
      return;
    }
    if (v.hasError() && !v.hasValue()) {
      text(QStringLiteral("Şablonlar okunamadı: ") + v.error(), 14);
      return;
    }
    WhatsappTemplateList active;
    for (const WhatsappTemplate& t : v.value())
      if (t.active) active.push_back(t);
    if (active.empty()) {
      chosen_.reset();
      text(QStringLiteral("Aktif bir şablon yok"), 16, true);
      text(QStringLiteral("Ayarlar > WhatsApp Ayarları'ndan en az bir şablonu aktifleştirmen gerekiyor."), 13, false,
           true);
      auto* close = new KitButton(QStringLiteral("Kapat"), KitButton::Variant::Outlined, this);
      close->setOnClick([this] { closeSheet(this); });
      column_->addWidget(close);
      return;
    }
    const std::optional<WhatsappTemplate> effective = initialWhatsappTemplate(active);
    if (!selected_) selected_ = effective->id;
    chosen_ = effective;
    for (const WhatsappTemplate& t : active)
      if (t.id == *selected_) {
        chosen_ = t;
        break;
      }
    preview_ = renderMessageTemplate(chosen_->content, bank_, name_, amount_).trimmed();

    text(QStringLiteral("Mesaj Şablonu Seç"), 20, true);
    text(name_ + QStringLiteral(" müşterisine gönderilecek mesajı seç."), 13, false, true);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(220);
    auto* rows = new QWidget(scroll);
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    for (const WhatsappTemplate& t : active) {
      const bool on = t.id == chosen_->id;
      auto* row = new KitButton((on ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + t.name +
                                    (t.description.isEmpty() ? QString() : QStringLiteral(" — ") + t.description) +
                                    QStringLiteral("   [") + label(t.category) + u']',
                                on ? KitButton::Variant::Filled : KitButton::Variant::Outlined, rows);
      row->setObjectName(QStringLiteral("template:") + t.id);
      if (on) row->setFillColor(kBrand);
      const QString id = t.id;
      row->setOnClick([this, id] { choose(id); });
      rv->addWidget(row);
    }
    scroll->setWidget(rows);
    column_->addWidget(scroll);
    text(QStringLiteral("Önizleme"), 13, false, true);
    auto* preview = text(preview_.isEmpty() ? QStringLiteral("(boş mesaj)") : preview_, 14);
    preview->setObjectName(QStringLiteral("whatsappPreview"));
    preview->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.10); border-radius: 8px; padding: 10px;"));
    auto* sendButton = new KitButton(sending_ ? QStringLiteral("Gönderiliyor…") : QStringLiteral("WhatsApp'a Gönder"),
                                     KitButton::Variant::Filled, this);
    sendButton->setObjectName(QStringLiteral("whatsappSend"));
    sendButton->setGlyph(Glyph::Chat);
    sendButton->setFillColor(kWhatsappGreen);
    sendButton->setEnabled(!sending_);
    sendButton->setOnClick([this] { send(); });
    column_->addWidget(sendButton);
  }

  AppContext& app_;
  MessengerKey messenger_;
  std::optional<BankInfo> bank_;
  QString name_;
  std::optional<QString> phone_;
  double amount_;
  std::shared_ptr<WhatsappTemplateRepository> repository_;
  state::LivePtr<state::AsyncValue<WhatsappTemplateList>> templates_;
  state::Subscription subscription_;
  QVBoxLayout* column_ = nullptr;
  std::optional<QString> selected_;
  std::optional<WhatsappTemplate> chosen_;
  QString preview_;
  bool sending_ = false;
};

}  // namespace

ModalSheet* showWhatsappTemplateSendSheet(QWidget* context, AppContext& app, FeatureProviders& providers,
                                          const MessengerKey& messenger, const std::optional<BankInfo>& bank,
                                          const QString& customerName, const std::optional<QString>& phone,
                                          double amount) {
  return openSheet(context, [&app, &providers, messenger, bank, customerName, phone, amount] {
    return new WhatsappSheetContent(app, providers, messenger, bank, customerName, phone, amount);
  });
}

}  // namespace zentrova
