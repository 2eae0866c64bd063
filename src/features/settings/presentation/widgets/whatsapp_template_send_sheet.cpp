/*
 * Shows the user's active message templates in a modal sheet, previews the chosen one filled with
 * the customer's data, and sends it through WhatsApp. showWhatsappTemplateSendSheet opens the
 * sheet with a WhatsappSheetContent. The content subscribes to the templates stream and rebuilds
 * all its parts (title, rows, preview, send button) on each stream change, on each choice and when
 * a send starts. Each row is a TemplateOption that paints itself. Because rows are made anew,
 * choose carries keyboard focus and its ring over to the new row. send launches the share, counts
 * the use and closes the sheet; sending_ blocks a second send.
 */
#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/services/whatsapp_share.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_style.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

// The starting template is resolveEffectiveTemplate's answer if it has one, else the first active
// template; nullopt only for an empty list.
std::optional<WhatsappTemplate> initialWhatsappTemplate(const WhatsappTemplateList& active) {
  if (auto effective = resolveEffectiveTemplate(active)) return effective;
  if (!active.empty()) return active.front();
  return std::nullopt;
}

namespace {
using settings_look::kBrand;

const QColor kWhatsappGreen(0x25, 0xD3, 0x66);

// One offered template: a radio mark, the name over its description, and the category in a
// small chip at the end that is never cut; the chosen row is tinted in the brand colour. The
// keyboard's focus shows as a ring along its edge.
class TemplateOption : public QAbstractButton {
 public:
  // `chosen` is fixed for the row's life. A new choice rebuilds the rows rather than updating
  // them; the checked state mirrors it for accessibility.
  TemplateOption(const WhatsappTemplate& t, bool chosen, QWidget* parent)
      : QAbstractButton(parent), description_(t.description), category_(label(t.category)), chosen_(chosen) {
    setText(t.name);
    setAccessibleName(t.name);
    setAccessibleDescription(category_);
    setCheckable(true);
    setChecked(chosen);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setProperty("ownFocusRing", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // The ring shows only while focused and only when the focus came from the keyboard.
  bool showsFocusRing() const { return keyboardFocus_ && hasFocus(); }
  // A row made anew takes over the ring of the one it replaces.
  void keepFocusRing(bool shown) {
    keyboardFocus_ = shown;
    update();
  }

  QSize sizeHint() const override {
    const QFontMetrics name(nameFont()), small(smallFont());
    // E.g. line heights of 18 and 15 give 18+2+15 = 35, plus 2×10 padding = 55, above the 48
    // floor. A row without a description is 48.
    const int lines = name.height() + (description_.isEmpty() ? 0 : 2 + small.height());
    return {320, std::max(48, lines + 2 * kPadV)};
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    // Records whether this focus came from the keyboard; mouse focus shows no ring.
    keyboardFocus_ = isKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    // A half-pixel inset makes the 1 px border fall on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    if (chosen_) p.fillPath(shape, kit::withAlpha(kBrand, 0.08));
    // Hover and press shading go over the chosen tint: 5% on hover, 10% while pressed.
    if (underMouse() || isDown()) p.fillPath(shape, kit::withAlpha(c.neutralText, isDown() ? 0.10 : 0.05));
    // The brand teal, in the shade that stays legible on the theme's surface.
    const QColor brand = c.dark ? c.brandText : kBrand;
    p.setPen(QPen(chosen_ ? brand : c.neutralBorder, 1));
    p.drawPath(shape);
    // Inside the edge, apart from it: on the chosen row the edge is in the brand colour already.
    if (showsFocusRing()) paintFocusRing(p, box.adjusted(2, 2, -2, -2), 8, palette().color(QPalette::Highlight));

    // A 22 px radio at the left padding, centred vertically; the chosen row gets a dot of radius 5
    // inside it.
    const QRectF radio(kPadH, (height() - 22) / 2.0, 22, 22);
    const QColor mark = chosen_ ? brand : c.neutralText;
    paintGlyph(p, Glyph::RadioUnchecked, radio, mark);
    if (chosen_) {
      p.setPen(Qt::NoPen);
      p.setBrush(mark);
      p.drawEllipse(radio.center(), 5, 5);
    }

    // The chip first: it keeps its whole label and the texts take what is left.
    const QFont chipFont = smallFont();
    const QFontMetrics cm(chipFont);
    // 8 px of padding on each side of the label, 3 above and below.
    const int chipW = cm.horizontalAdvance(category_) + 16;
    const int chipH = cm.height() + 6;
    const QRectF chip(width() - kPadH - chipW, (height() - chipH) / 2.0, chipW, chipH);
    QPainterPath chipShape;
    chipShape.addRoundedRect(chip, chipH / 2.0, chipH / 2.0);
    p.fillPath(chipShape, chosen_ ? kit::withAlpha(kBrand, 0.14) : c.neutralFill);
    p.setPen(chosen_ ? c.brandText : c.neutralText);
    p.setFont(chipFont);
    p.drawText(chip, Qt::AlignCenter, category_);

    const int left = int(radio.right()) + 12;
    // Clamped to 0 when the chip leaves no room; both texts are elided to this width.
    const int textW = std::max(0, int(chip.left()) - 12 - left);
    const QFontMetrics nm(nameFont()), sm(smallFont());
    const int block = nm.height() + (description_.isEmpty() ? 0 : 2 + sm.height());
    // The name and the optional description, 2 px apart, are centred as one block.
    int y = (height() - block) / 2;
    p.setFont(nameFont());
    p.setPen(c.strongText);
    p.drawText(QRect(left, y, textW, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(text(), Qt::ElideRight, textW));
    if (!description_.isEmpty()) {
      y += nm.height() + 2;
      p.setFont(smallFont());
      p.setPen(c.neutralText);
      p.drawText(QRect(left, y, textW, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 sm.elidedText(description_, Qt::ElideRight, textW));
    }
  }

 private:
  static constexpr int kPadH = 12;
  static constexpr int kPadV = 10;
  QFont nameFont() const { return kit::fontPx(font(), 14, QFont::DemiBold); }
  QFont smallFont() const { return kit::fontPx(font(), 12); }

  QString description_;
  QString category_;
  bool chosen_;
  bool keyboardFocus_ = false;
};

class WhatsappSheetContent : public SheetBody {
 public:
  WhatsappSheetContent(AppContext& app, FeatureProviders& providers, MessengerKey messenger,
                       std::optional<BankInfo> bank, QString name, std::optional<QString> phone, double amount)
      : SheetBody(6),
        app_(app),
        messenger_(std::move(messenger)),
        bank_(std::move(bank)),
        name_(std::move(name)),
        phone_(std::move(phone)),
        amount_(amount) {
    setObjectName(QStringLiteral("whatsappTemplateSheet"));
    SettingsProviders& settings = providers.get<SettingsProviders>();
    repository_ = std::make_shared<WhatsappTemplateRepository>(settings.whatsappTemplateRepositoryProvider());
    templates_ = settings.whatsappTemplatesStreamProvider();
    // The title stays above and the send button below what scrolls (a long preview).
    layout()->setContentsMargins(0, 8, 0, 0);
    column_ = middle();
    // Every change of the stream rebuilds; rebuild is also called once here for the current value.
    subscription_ = templates_->subscribe([this](const auto&) { rebuild(); });
    rebuild();
  }

  QString previewText() const { return preview_; }
  std::optional<QString> selectedId() const { return selected_; }
  void choose(const QString& id) {
    selected_ = id;
    const QWidget* focus = window()->focusWidget();
    // Focus counts as in the rows only for a descendant whose object name has the "template:"
    // prefix that rebuild gives each row.
    const bool keyboardInRows = focus && isAncestorOf(focus) && focus->objectName().startsWith(QStringLiteral("template:"));
    const auto* focusedRow = keyboardInRows ? dynamic_cast<const TemplateOption*>(focus) : nullptr;
    const bool ring = focusedRow && focusedRow->showsFocusRing();
    // rebuild replaces the rows, so focus and ring are read before it.
    rebuild();
    // The rows are made anew: the keyboard stays on the one it chose, its ring too.
    if (keyboardInRows)
      if (TemplateOption* row = rows_.value(id)) {
        row->setFocus(Qt::OtherFocusReason);
        // Must follow setFocus, whose focusInEvent would otherwise overwrite the ring flag.
        row->keepFocusRing(ring);
      }
  }

  void send() {
    // chosen_ is empty when no template is active, so the send does nothing then.
    if (sending_ || !chosen_) return;
    sending_ = true;
    // Rebuilds so the button reads "Gönderiliyor…" and is disabled.
    rebuild();
    const WhatsappTemplate chosen = *chosen_;
    // Only a failed launch shows a snack bar, and only if the messenger still exists. The use is
    // counted and the sheet closes either way.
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
    // Empties the title part, the middle and the foot. deleteLater lets a row whose click led here
    // finish its call before it goes.
    for (QVBoxLayout* part : {top(), column_, foot()})
      while (QLayoutItem* item = part->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
      }
  }

  // Adds a plain, word-wrapped label to `into`, or to the middle column when none is given.
  QLabel* text(const QString& t, qreal px, bool bold = false, bool muted = false, QVBoxLayout* into = nullptr) {
    auto* l = new QLabel(t, this);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(int(px));
    f.setBold(bold);
    l->setFont(f);
    if (muted) l->setForegroundRole(QPalette::PlaceholderText);
    (into ? into : column_)->addWidget(l);
    return l;
  }

  void rebuild() {
    clear();
    rows_.clear();
    // Loading comes first. An error is shown only when there is no value, so an error with earlier
    // templates still lists them.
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
    // With nothing active, chosen_ is cleared and only a close button is offered.
    if (active.empty()) {
      chosen_.reset();
      text(QStringLiteral("Aktif bir şablon yok"), 16, true);
      text(QStringLiteral("Ayarlar > WhatsApp Ayarları'ndan en az bir şablonu aktifleştirmen gerekiyor."), 13, false,
           true);
      auto* close = new KitButton(QStringLiteral("Kapat"), KitButton::Variant::Outlined, this);
      close->setOnClick([this] { closeSheet(this); });
      foot()->addWidget(close);
      return;
    }
    const std::optional<WhatsappTemplate> effective = initialWhatsappTemplate(active);
    // The first build selects the starting template; later builds keep the user's choice. If the
    // selected id is no longer active, chosen_ falls back to the starting template while selected_
    // keeps the old id.
    if (!selected_) selected_ = effective->id;
    chosen_ = effective;
    for (const WhatsappTemplate& t : active)
      if (t.id == *selected_) {
        chosen_ = t;
        break;
      }
    // Trimmed; an empty result shows as "(boş mesaj)" below.
    preview_ = renderMessageTemplate(chosen_->content, bank_, name_, amount_).trimmed();

    text(QStringLiteral("Mesaj Şablonu Seç"), 20, true, false, top());
    text(name_ + QStringLiteral(" müşterisine gönderilecek mesajı seç."), 13, false, true, top());
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A long list scrolls within 220 px, so the title and the send button stay in view.
    scroll->setMaximumHeight(220);
    auto* rows = new QWidget(scroll);
    auto* rv = new QVBoxLayout(rows);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(8);
    for (const WhatsappTemplate& t : active) {
      auto* row = new TemplateOption(t, t.id == chosen_->id, rows);
      rows_.insert(t.id, row);
      row->setObjectName(QStringLiteral("template:") + t.id);
      const QString id = t.id;
      // The id is copied into the lambda because `t` does not outlive the loop.
      QObject::connect(row, &QAbstractButton::clicked, this, [this, id] { choose(id); });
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
    foot()->addWidget(sendButton);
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
  // QPointer, so a deleted row reads as null.
  QHash<QString, QPointer<TemplateOption>> rows_;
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
  // Everything is captured by value except app and providers, which the content then keeps by
  // reference; they must outlive the sheet.
  return openSheet(context, [&app, &providers, messenger, bank, customerName, phone, amount] {
    return new WhatsappSheetContent(app, providers, messenger, bank, customerName, phone, amount);
  });
}

}  // namespace zentrova
