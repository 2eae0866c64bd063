#include "core/lists/unreadable_notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/theme/color_scheme.h"

namespace zentrova {

namespace {

UnreadableRemoval& removal() {
  static UnreadableRemoval r;
  return r;
}

bool removalOffered() {
  const UnreadableRemoval& r = removal();
  return r.remove && (!r.offered || r.offered());
}

// The dialog names this many; the rest are counted.
constexpr int kListed = 50;
constexpr int kGlyph = 20;

}  // namespace

void setUnreadableRemoval(UnreadableRemoval r) { removal() = std::move(r); }

QString unreadableNoticeText(qsizetype count) {
  return QStringLiteral("%1 kayıt okunamadı; bu sayfada ve toplamlarda yer almıyor.").arg(count);
}

QString unreadableRecordKind(const QString& path) {
  const QStringList parts = path.split(u'/');
  const QString collection = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
  if (collection == QLatin1String("customers")) return QStringLiteral("Müşteri");
  if (collection == QLatin1String("transactions")) return QStringLiteral("Hareket");
  if (collection == QLatin1String("sales")) return QStringLiteral("Satış");
  if (collection == QLatin1String("products")) return QStringLiteral("Ürün");
  if (collection == QLatin1String("expenses")) return QStringLiteral("Gider");
  if (collection == QLatin1String("quotes")) return QStringLiteral("Teklif");
  return QStringLiteral("Kayıt");
}

UnreadableNotice::UnreadableNotice(QWidget* parent)
    : QFrame(parent), text_(new QLabel(this)), show_(new KitButton(QStringLiteral("Göster"), KitButton::Variant::Text, this)) {
  setObjectName(QStringLiteral("unreadableNotice"));
  text_->setObjectName(QStringLiteral("unreadableNoticeText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  show_->setObjectName(QStringLiteral("unreadableNoticeShow"));
  show_->setOnClick([this] { openList(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12 + kGlyph + 10, 6, 8, 6);
  row->setSpacing(8);
  row->addWidget(text_, 1);
  row->addWidget(show_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  hide();
}

void UnreadableNotice::setRecords(const UnreadableRecords& records) {
  records_ = records;
  text_->setText(records.isEmpty() ? QString() : unreadableNoticeText(records.size()));
  setVisible(!records.isEmpty());
}

void UnreadableNotice::follow(const state::LivePtr<UnreadableRecords>& records) {
  subscription_ = {};
  if (!records) return setRecords({});
  setRecords(records->get());
  subscription_ = records->subscribe([this](const UnreadableRecords& r) { setRecords(r); });
}

OverlayDialog* UnreadableNotice::openList() {
  if (!window() || records_.isEmpty()) return nullptr;
  const UnreadableRecords records = records_;
  auto* body = new DialogBody(
      QStringLiteral("Okunamayan Kayıtlar"),
      QStringLiteral("Bu kayıtlarda bir alan beklenmeyen türde olduğu için okunamadı; listelerde ve toplamlarda "
                     "yer almıyorlar. Düzeltilemezler, ancak silinebilirler."));
  auto* list = new QWidget(body);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  int listed = 0;
  for (const UnreadableRecord& r : records.records()) {
    if (listed++ == kListed) break;
    auto* name = kit::plainLabel(unreadableRecordKind(r.path) + QStringLiteral(" · ") + r.path.section(u'/', -1), list, 14,
                                 QFont::DemiBold);
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("unreadableRecord"));
    auto* why = kit::plainLabel(r.why, list, 13);
    why->setWordWrap(true);
    column->addWidget(name);
    column->addWidget(why);
  }
  if (records.size() > kListed)
    column->addWidget(kit::plainLabel(QStringLiteral("… ve %1 kayıt daha").arg(records.size() - kListed), list, 13));
  body->addContent(list);
  const bool removable = removalOffered();
  KitButton* close = body->addAction(QStringLiteral("Kapat"), !removable);
  KitButton* remove = removable ? body->addAction(QStringLiteral("Kayıtları Sil"), false, true) : nullptr;
  if (remove) remove->setObjectName(QStringLiteral("unreadableRemove"));
  auto* dialog = new OverlayDialog(window(), body);
  close->setOnClick([dialog] { dialog->pop(false); });
  if (remove) remove->setOnClick([dialog] { dialog->pop(true); });
  QPointer<UnreadableNotice> guard(this);
  dialog->setResultHandler([guard, records](const QVariant& result) {
    if (!guard || !result.isValid() || !result.toBool() || !removalOffered()) return;
    removal().remove(guard, records);
  });
  dialog->setDefaultFocus(close);
  dialog->open();
  return dialog;
}

void UnreadableNotice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const theme::ColorScheme& s = kit::schemeOf(this);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(shape, QColor::fromRgba(s.surfaceContainerHigh));
  p.setPen(QPen(QColor::fromRgba(s.error), 1));
  p.drawPath(shape);
  paintGlyph(p, Glyph::Warning, QRectF(12, (height() - kGlyph) / 2.0, kGlyph, kGlyph), QColor::fromRgba(s.error));
  // The text follows the theme as the ground does.
  const QColor text = QColor::fromRgba(s.onSurface);
  if (text_->palette().color(QPalette::WindowText) != text) kit::setTextColor(text_, text);
}

}  // namespace zentrova
