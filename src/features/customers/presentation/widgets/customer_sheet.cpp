#include "features/customers/presentation/widgets/customer_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/widgets/amount_echo.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/utils/maps_launcher.h"
#include "core/utils/text_fold.h"
#include "core/widgets/date_picker.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/messenger.h"
#include "core/widgets/modal_sheet.h"
#include "core/widgets/sheet_header.h"
#include "features/customers/application/customer_form.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/tag_input.h"

namespace zentrova {

SheetHeightShare customerSheetHeight(int h) {
  h = std::max(h, 1);
  const qreal top = qreal(std::max(h - 32, 1)) / h;
  const qreal low = 480.0 / h;
  if (low > top) return {top, top, top};
  return {std::clamp(0.9, low, top), low, top};
}

namespace {

// The five tabs over one CustomerForm; reads the fields back on save.
class CustomerSheetContent : public QWidget {
 public:
  CustomerSheetContent(const CustomerScreenServices& services, const std::optional<Customer>& existing)
      : services_(services), existing_(existing), form_(customerFormFrom(existing ? &*existing : nullptr)) {
    setObjectName(QStringLiteral("customerSheet"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new SheetHeader(existing ? QStringLiteral("Müşteriyi Düzenle") : QStringLiteral("Yeni Müşteri"),
                                 nullptr, this));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("customerTabs"));
    v->addWidget(tabs_, 1);

    // Genel Bilgiler
    auto* general = page(QStringLiteral("Genel Bilgiler"));
    type_ = new QComboBox(general);
    type_->setObjectName(QStringLiteral("customerType"));
    type_->addItem(QStringLiteral("Bireysel"));
    type_->addItem(QStringLiteral("Firma"));
    type_->setCurrentIndex(form_.customerType == CustomerType::company ? 1 : 0);
    QObject::connect(type_, &QComboBox::currentIndexChanged, this, [this] { refreshCompany(); });
    add(general, QStringLiteral("Müşteri Tipi"), type_);
    name_ = field(general, QStringLiteral("Ad Soyad / Firma Adı"), form_.name, QStringLiteral("name"));
    nameError_ = new QLabel(general);
    nameError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    nameError_->hide();
    grid(general)->addWidget(nameError_, grid(general)->rowCount(), 0, 1, 2);
    taxId_ = field(general, QStringLiteral("TC Kimlik / Vergi No (opsiyonel)"), form_.taxId, QStringLiteral("taxId"));
    auto* code = new QLabel(existing && existing->accountCode ? *existing->accountCode
                                                              : QStringLiteral("Kaydedince otomatik oluşturulacak"),
                            general);
    code->setObjectName(QStringLiteral("accountCode"));
    add(general, QStringLiteral("Cari Hesap Kodu"), code);

    // İletişim
    auto* contact = page(QStringLiteral("İletişim"));
    phone_ = field(contact, QStringLiteral("Telefon (opsiyonel)"), form_.phone, QStringLiteral("phone"));
    email_ = field(contact, QStringLiteral("E-posta (opsiyonel)"), form_.email, QStringLiteral("email"));
    sameWhatsapp_ = new QCheckBox(QStringLiteral("WhatsApp numarası telefonla aynı"), contact);
    sameWhatsapp_->setChecked(form_.sameWhatsapp);
    grid(contact)->addWidget(sameWhatsapp_, grid(contact)->rowCount(), 0, 1, 2);
    whatsapp_ = field(contact, QStringLiteral("WhatsApp (opsiyonel)"), form_.whatsapp, QStringLiteral("whatsapp"));
    whatsapp_->setEnabled(!form_.sameWhatsapp);
    QObject::connect(sameWhatsapp_, &QCheckBox::toggled, this, [this](bool on) { whatsapp_->setEnabled(!on); });
    workPhone_ = field(contact, QStringLiteral("İş Telefonu (opsiyonel)"), form_.workPhone, QStringLiteral("workPhone"));

    // Adres
    auto* address = page(QStringLiteral("Adres"));
    auto* maps = new KitButton(QStringLiteral("Haritada Aç"), KitButton::Variant::Text, address);
    maps->setGlyph(Glyph::LocationOn);
    maps->setObjectName(QStringLiteral("openMaps"));
    add(address, QStringLiteral("Fatura Adresi"), maps);
    province_ = field(address, QStringLiteral("İl"), form_.province, QStringLiteral("province"));
    district_ = field(address, QStringLiteral("İlçe"), form_.district, QStringLiteral("district"));
    neighborhood_ = field(address, QStringLiteral("Mahalle"), form_.neighborhood, QStringLiteral("neighborhood"));
    postalCode_ = field(address, QStringLiteral("Posta Kodu"), form_.postalCode, QStringLiteral("postalCode"));
    address_ = field(address, QStringLiteral("Açık Adres"), form_.address, QStringLiteral("address"));
    auto refreshMaps = [this, maps] { maps->setEnabled(!addressQuery().isEmpty()); };
    for (QLineEdit* e : {province_, district_, neighborhood_, address_})
      QObject::connect(e, &QLineEdit::textChanged, this, refreshMaps);
    refreshMaps();
    maps->setOnClick([this] {
      const auto result = launchMapsSearch(services_.app.launcher(), services_.app.config(),
                                           addressQuery());
      if (result == MapsLaunchResult::failed)
        if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(kMapsLaunchFailedMessage);
    });
    sameDelivery_ = new QCheckBox(QStringLiteral("Teslimat adresi aynı"), address);
    sameDelivery_->setChecked(form_.deliverySameAsBilling);
    grid(address)->addWidget(sameDelivery_, grid(address)->rowCount(), 0, 1, 2);
    deliveryProvince_ = field(address, QStringLiteral("Teslimat İli"), form_.deliveryProvince, QStringLiteral("deliveryProvince"));
    deliveryDistrict_ = field(address, QStringLiteral("Teslimat İlçesi"), form_.deliveryDistrict, QStringLiteral("deliveryDistrict"));
    deliveryNeighborhood_ = field(address, QStringLiteral("Teslimat Mahallesi"), form_.deliveryNeighborhood, QStringLiteral("deliveryNeighborhood"));
    deliveryPostalCode_ = field(address, QStringLiteral("Teslimat Posta Kodu"), form_.deliveryPostalCode, QStringLiteral("deliveryPostalCode"));
    deliveryAddress_ = field(address, QStringLiteral("Teslimat Açık Adresi"), form_.deliveryAddress, QStringLiteral("deliveryAddress"));
    auto refreshDelivery = [this] {
      for (QLineEdit* e : {deliveryProvince_, deliveryDistrict_, deliveryNeighborhood_, deliveryPostalCode_, deliveryAddress_})
        e->setEnabled(!sameDelivery_->isChecked());
    };
    QObject::connect(sameDelivery_, &QCheckBox::toggled, this, refreshDelivery);
    refreshDelivery();

    // Diğer
    auto* other = page(QStringLiteral("Diğer"));
    birth_ = new KitButton(QString(), KitButton::Variant::Outlined, other);
    birth_->setObjectName(QStringLiteral("birthDate"));
    birth_->setGlyph(Glyph::CalendarMonth);
    birth_->setOnClick([this] { pickBirthDate(); });
    add(other, QStringLiteral("Doğum Günü (opsiyonel)"), birth_);
    refreshBirth();
    referral_ = field(other, QStringLiteral("Bizi nereden duydu? (opsiyonel)"), form_.referralSource, QStringLiteral("referralSource"));
    note_ = field(other, QStringLiteral("Not (opsiyonel)"), form_.note, QStringLiteral("note"));
    tags_ = new TagInput(form_.tags, [this](const QStringList& next) {
      form_.tags = next;
      tags_->setTags(next);
    }, customerTagSuggestions(), other);
    tags_->setObjectName(QStringLiteral("tags"));
    add(other, QStringLiteral("Etiketler"), tags_);

    // Ticari
    auto* trade = page(QStringLiteral("Ticari"));
    creditLimit_ = field(trade, QStringLiteral("Veresiye Limiti (₺, opsiyonel)"), form_.creditLimit, QStringLiteral("creditLimit"));
    dueDays_ = field(trade, QStringLiteral("Varsayılan Vade (gün)"), form_.defaultDueDays, QStringLiteral("defaultDueDays"));
    discount_ = field(trade, QStringLiteral("İndirim Oranı (%, opsiyonel)"), form_.discountRate, QStringLiteral("discountRate"));
    addAmountEcho(creditLimit_);
    addAmountEcho(discount_, EchoKind::percent);
    taxOffice_ = field(trade, QStringLiteral("Vergi Dairesi (opsiyonel)"), form_.taxOffice, QStringLiteral("taxOffice"));
    risk_ = new QComboBox(trade);
    risk_->setObjectName(QStringLiteral("riskLevel"));
    for (CustomerRiskLevel level : kCustomerRiskLevels) risk_->addItem(label(level));
    risk_->setCurrentIndex(int(form_.riskLevel));
    add(trade, QStringLiteral("Risk Durumu"), risk_);
    mersisLabel_ = new QLabel(QStringLiteral("Mersis No (opsiyonel)"), trade);
    mersis_ = new QLineEdit(form_.mersisNo, trade);
    mersis_->setObjectName(QStringLiteral("mersisNo"));
    grid(trade)->addWidget(mersisLabel_, grid(trade)->rowCount(), 0, 1, 2);
    grid(trade)->addWidget(mersis_, grid(trade)->rowCount(), 0, 1, 2);
    authorizedLabel_ = new QLabel(QStringLiteral("Yetkili Kişi (opsiyonel)"), trade);
    authorized_ = new QLineEdit(form_.authorizedPerson, trade);
    authorized_->setObjectName(QStringLiteral("authorizedPerson"));
    grid(trade)->addWidget(authorizedLabel_, grid(trade)->rowCount(), 0, 1, 2);
    grid(trade)->addWidget(authorized_, grid(trade)->rowCount(), 0, 1, 2);
    iban_ = field(trade, QStringLiteral("IBAN (opsiyonel)"), form_.iban, QStringLiteral("iban"));
    refreshCompany();

    for (QWidget* tab : {general, contact, address, other, trade}) grid(tab)->setRowStretch(grid(tab)->rowCount(), 1);

    auto* buttons = new QWidget(this);
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, 12, 0, 0);
    auto* cancel = new KitButton(QStringLiteral("İptal"), KitButton::Variant::Outlined, buttons);
    cancel->setOnClick([this] { closeSheet(this); });
    auto* save = new KitButton(QStringLiteral("Kaydet"), KitButton::Variant::Filled, buttons);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setOnClick([this] { this->save(); });
    bh->addWidget(cancel, 1);
    bh->addWidget(save, 1);
    v->addWidget(buttons);
  }

  CustomerForm read() const {
    CustomerForm f = form_;
    f.customerType = type_->currentIndex() == 1 ? CustomerType::company : CustomerType::individual;
    f.name = name_->text();
    f.taxId = taxId_->text();
    f.phone = phone_->text();
    f.email = email_->text();
    f.sameWhatsapp = sameWhatsapp_->isChecked();
    f.whatsapp = whatsapp_->text();
    f.workPhone = workPhone_->text();
    f.province = province_->text();
    f.district = district_->text();
    f.neighborhood = neighborhood_->text();
    f.postalCode = postalCode_->text();
    f.address = address_->text();
    f.deliverySameAsBilling = sameDelivery_->isChecked();
    f.deliveryProvince = deliveryProvince_->text();
    f.deliveryDistrict = deliveryDistrict_->text();
    f.deliveryNeighborhood = deliveryNeighborhood_->text();
    f.deliveryPostalCode = deliveryPostalCode_->text();
    f.deliveryAddress = deliveryAddress_->text();
    f.referralSource = referral_->text();
    f.note = note_->text();
    f.tags = tags_->tags();
    f.creditLimit = creditLimit_->text();
    f.defaultDueDays = dueDays_->text();
    f.discountRate = discount_->text();
    f.taxOffice = taxOffice_->text();
    f.riskLevel = kCustomerRiskLevels[std::size_t(std::clamp(risk_->currentIndex(), 0, 3))];
    f.mersisNo = mersis_->text();
    f.authorizedPerson = authorized_->text();
    f.iban = iban_->text();
    return f;
  }

  void save() {
    const CustomerForm f = read();
    if (const auto error = customerFormError(f)) {
      nameError_->setText(*error);
      nameError_->show();
      tabs_->setCurrentIndex(0);
      name_->setFocus();
      return;
    }
    const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
    const MessengerKey messenger = services_.messenger;
    if (existing_) {
      const QString id = existing_->id;
      const CustomerChanges changes = customerChangesFrom(f);
      const QStringList tags = f.tags;
      runInBackground(messenger, [repo, id, tags, changes] { repo.updateCustomer(id, tags, changes); },
                      QStringLiteral("Müşteri güncellenemedi"));
    } else {
      const NewCustomer created = newCustomerFrom(f);
      runInBackground(messenger, [repo, created] { repo.addCustomer(created); },
                      QStringLiteral("Müşteri kaydedilemedi"));
    }
    closeSheet(this, true);
  }

 private:
  QString addressQuery() const {
    CustomerForm f;
    f.address = address_->text();
    f.neighborhood = neighborhood_->text();
    f.district = district_->text();
    f.province = province_->text();
    return customerAddressSearchQuery(f);
  }

  // Each tab scrolls on its own, so the buttons under the tabs stay in view on low windows.
  QWidget* page(const QString& title) {
    auto* scroll = new QScrollArea(tabs_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* w = new QWidget(scroll);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 12, 4, 4);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(4);
    g->setColumnStretch(1, 1);
    scroll->setWidget(w);
    tabs_->addTab(scroll, title);
    return w;
  }
  static QGridLayout* grid(QWidget* page) { return static_cast<QGridLayout*>(page->layout()); }
  // The label above its control, so the sheet fits narrow windows.
  static void add(QWidget* page, const QString& text, QWidget* control) {
    const int row = grid(page)->rowCount();
    auto* l = new QLabel(text, page);
    l->setBuddy(control);
    grid(page)->addWidget(l, row, 0, 1, 2);
    grid(page)->addWidget(control, row + 1, 0, 1, 2);
  }
  static QLineEdit* field(QWidget* page, const QString& text, const QString& value, const QString& name) {
    auto* e = new QLineEdit(value, page);
    e->setObjectName(name);
    e->setMinimumHeight(36);
    add(page, text, e);
    return e;
  }

  void refreshCompany() {
    const bool company = type_->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{mersisLabel_, mersis_, authorizedLabel_, authorized_})
      if (w) w->setVisible(company);
  }

  void refreshBirth() {
    birth_->setText(form_.birthDate ? form_.birthDate->toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"))
                                    : QStringLiteral("—"));
  }

  void pickBirthDate() {
    const QDate today = services_.app.sharedClock()->now().toLocalTime().date();
    const QDate first(today.year() - 110, 1, 1);
    const QDate initial = form_.birthDate ? form_.birthDate->toLocalTime().date() : QDate(today.year() - 30, 1, 1);
    QPointer<CustomerSheetContent> guard(this);
    showDatePicker(this, first, today, initial, QStringLiteral("Doğum Günü"), [guard](std::optional<QDate> day) {
      if (!guard || !day) return;
      guard->form_.birthDate = day->startOfDay();
      guard->refreshBirth();
    });
  }

  CustomerScreenServices services_;
  std::optional<Customer> existing_;
  CustomerForm form_;
  QTabWidget* tabs_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* risk_ = nullptr;
  QLineEdit *name_ = nullptr, *taxId_ = nullptr, *phone_ = nullptr, *email_ = nullptr, *whatsapp_ = nullptr,
            *workPhone_ = nullptr;
  QLineEdit *province_ = nullptr, *district_ = nullptr, *neighborhood_ = nullptr, *postalCode_ = nullptr,
            *address_ = nullptr;
  QLineEdit *deliveryProvince_ = nullptr, *deliveryDistrict_ = nullptr, *deliveryNeighborhood_ = nullptr,
            *deliveryPostalCode_ = nullptr, *deliveryAddress_ = nullptr;
  QLineEdit *referral_ = nullptr, *note_ = nullptr;
  TagInput* tags_ = nullptr;
  QLineEdit *creditLimit_ = nullptr, *dueDays_ = nullptr, *discount_ = nullptr, *taxOffice_ = nullptr,
            *mersis_ = nullptr, *authorized_ = nullptr, *iban_ = nullptr;
  QLabel *nameError_ = nullptr, *mersisLabel_ = nullptr, *authorizedLabel_ = nullptr;
  QCheckBox *sameWhatsapp_ = nullptr, *sameDelivery_ = nullptr;
  KitButton* birth_ = nullptr;
};

}  // namespace

ModalSheet* showAddCustomerSheet(QWidget* context, const CustomerScreenServices& services,
                                 const std::optional<Customer>& existing) {
  SheetOptions options;
  const int h = context && context->window() ? context->window()->height() : 800;
  const SheetHeightShare share = customerSheetHeight(h);
  options.heightFraction = share.fraction;
  options.minHeightFraction = share.min;
  options.maxHeightFraction = share.max;
  return openSheet(context, [services, existing] { return new CustomerSheetContent(services, existing); }, {},
                   options);
}

}  // namespace zentrova
