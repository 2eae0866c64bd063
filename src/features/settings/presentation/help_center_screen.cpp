/*
 * Builds the static help page: a card of four question-and-answer rows followed by a hint card
 * that points the user to the feedback screen. The answers are fixed strings and nothing here
 * reads state or subscribes, so the page does not change after construction. Each FaqRow is also
 * kept in entries_, which the header exposes.
 */
#include "features/settings/presentation/help_center_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/kit/faq_row.h"
#include "core/kit/kit_style.h"

namespace zentrova {

HelpCenterScreen::HelpCenterScreen(QWidget* parent) : SettingsPage(QStringLiteral("Yardım Merkezi"), parent) {
  column()->addWidget(settingsText(QStringLiteral("Sık Sorulan Sorular"), 17, QFont::DemiBold, false, columnWidget()));
  const std::vector<std::pair<QString, QString>> faq = {
      {QStringLiteral("Personel hesabı nasıl eklerim?"),
       QStringLiteral("Ayarlar > Kullanıcılar & Yetkiler bölümünden \"Personel Ekle\" ile yeni bir giriş bilgisi "
                      "oluşturabilir, hangi bölümlere erişebileceğini seçebilirsin.")},
      {QStringLiteral("Ürünlere KDV oranı nasıl eklerim?"),
       QStringLiteral("Ürün ekle/düzenle formunda \"KDV Oranı\" alanına girebilirsin. Boş bırakırsan Ayarlar > Vergi ve "
                      "Fatura'daki varsayılan oran kullanılır.")},
      {QStringLiteral("Verilerimi nasıl yedeklerim?"),
       QStringLiteral("Ayarlar > Veri ve Yedekleme > Veri Yedekleme bölümünden tüm verilerinin bir kopyasını "
                      "indirebilirsin.")},
      {QStringLiteral("Bildirimler telefonuma gelmiyor, ne yapmalıyım?"),
       QStringLiteral("Ayarlar > Bildirimler'den cihaz bildirimlerinin açık olduğundan ve istediğin kategorilerin seçili "
                      "olduğundan emin ol.")},
  };
  QVBoxLayout* cardColumn = nullptr;
  // Zero inner padding so rows and dividers reach the card's edges; the hint card below uses 16.
  auto* card = settingsCard(columnWidget(), &cardColumn, 0);
  for (std::size_t i = 0; i < faq.size(); ++i) {
    // A divider goes only between rows, so four entries give three dividers.
    if (i > 0) cardColumn->addWidget(kit::makeDivider(card));
    auto* row = new FaqRow(faq[i].first, faq[i].second, card);
    cardColumn->addWidget(row);
    entries_.push_back(row);
  }
  column()->addWidget(card);
  column()->addSpacing(4);
  QVBoxLayout* hintColumn = nullptr;
  auto* hintCard = settingsCard(columnWidget(), &hintColumn, 16);
  // The hint is one row: the mail icon centred vertically, then the two text lines with stretch 1
  // so they take the remaining width.
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* icon = new QLabel(hintCard);
  // The icon is rendered once to a 24 × 24 pixmap in the neutral text colour of the theme at
  // construction time.
  icon->setPixmap(glyphIcon(Glyph::Mail, kit::colorsOf(this).neutralText).pixmap(24, 24));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(settingsText(QStringLiteral("Sorunu bulamadın mı?"), 15, QFont::DemiBold, false, hintCard));
  texts->addWidget(
      settingsText(QStringLiteral("Geri Bildirim Gönder ekranından bize yaz"), 13, QFont::Normal, true, hintCard));
  row->addLayout(texts, 1);
  hintColumn->addLayout(row);
  hint_ = hintCard;
  column()->addWidget(hintCard);
  column()->addStretch(1);
}

}  // namespace zentrova
