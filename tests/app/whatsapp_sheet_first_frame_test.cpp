#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>

#include "app/application.h"
#include "app_test_options.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "core/application/settings_providers.h"
#include "features/customers/application/customer_providers.h"
#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

const QString kNoTemplateText = QStringLiteral("Ayarlar > WhatsApp Ayarları'ndan en az bir şablonu aktifleştirmen gerekiyor.");

// Why `w` is not seen whole inside `sheet` (empty when it is): hidden, lower than its text
// needs, or cut by something that holds it (the middle's scroll view, the sheet).
QString notWhole(ModalSheet* sheet, QWidget* w) {
  if (!w || !w->isVisible()) return QStringLiteral("not shown");
  if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap() &&
                                               label->height() < label->heightForWidth(label->width()))
    return QStringLiteral("%1 px high of %2").arg(label->height()).arg(label->heightForWidth(label->width()));
  QWidget* surface = sheet->surface();
  const QRect r(w->mapTo(surface, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != sheet; p = p->parentWidget()) {
    const QRect box(p->mapTo(surface, QPoint(0, 0)), p->size());
    if (!box.contains(r))
      return QStringLiteral("cut by %1 (%2..%3 holds %4..%5)")
          .arg(typeid(*p).name())
          .arg(box.top())
          .arg(box.bottom())
          .arg(r.top())
          .arg(r.bottom());
  }
  return {};
}

// Records, on the first frame that paints the no-template message, what is wrong with it and
// with "Kapat" in the sheet.
class FirstFrame : public QObject {
 public:
  bool seen = false;
  QString message;
  QString close;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (seen || event->type() != QEvent::Paint) return false;
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label || label->text() != kNoTemplateText) return false;
    auto* sheet = dynamic_cast<ModalSheet*>(OverlayRoute::of(label));
    if (!sheet) return false;
    seen = true;
    message = notWhole(sheet, label);
    QAbstractButton* kapat = nullptr;
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->text() == QStringLiteral("Kapat")) kapat = b;
    close = kapat ? notWhole(sheet, kapat) : QStringLiteral("no button");
    return false;
  }
};

QString previewOf(ModalSheet* sheet) {
  auto* l = sheet->findChild<QLabel*>(QStringLiteral("whatsappPreview"));
  return l ? l->text() : QString();
}

// A shop just signed up for sends its first reminder with "Tahsilat Hatırlatma", without
// opening WhatsApp Ayarları first.
TEST(WhatsappSheetFirstFrame, ANewShopsFirstReminderOffersTheCollectionTemplate) {
  TempDir dir;
  Application app(appTestOptions(dir));
  app.window().resize(1366, 768);
  app.window().show();
  app.session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
  app.context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home" && app.router().currentPage(); }));
  ModalSheet* sheet = showWhatsappTemplateSendSheet(app.router().currentPage(), app.context(), app.providers(),
                                                    MessengerKey(), std::nullopt, QStringLiteral("Mehmet Demir"),
                                                    QStringLiteral("05321234567"), 1250);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !previewOf(sheet).isEmpty(); }));
  EXPECT_TRUE(previewOf(sheet).startsWith(QStringLiteral("Merhaba Mehmet Demir,\nGüncel veresiye bakiyeniz: ₺1.250,00.")))
      << previewOf(sheet).toStdString();
  bool offered = false;
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    offered = offered || (b->objectName().startsWith(QStringLiteral("template:")) && b->isChecked() &&
                          b->text().contains(QStringLiteral("Tahsilat Hatırlatma")));
  EXPECT_TRUE(offered) << "chosen in the list";
  closeWindowOverlays(&app.window());
  drainEvents();
}

// A business that never had its templates (made before they came with a new business, or
// restored from a backup of one) gets them when its owner starts the application, once.
TEST(WhatsappSheetFirstFrame, ABusinessThatNeverHadTemplatesGetsThemOnceAtItsOwnersStart) {
  TempDir dir;
  QString business;
  auto start = [&] {
    auto app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(1366, 768);
    app->window().show();
    if (waitUntil([&] { return app->router().location() == "/login" || app->router().location() == "/home"; }) &&
        app->router().location() == "/login")
      app->context().authRepository().signInWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    return app;
  };
  auto count = [&](Application& app) {
    return app.context().database().collection("businesses/" + business + "/whatsappTemplates").get().size();
  };
  {
    Application app(appTestOptions(dir));
    app.window().show();
    app.context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home"; }));
    const WhatsappTemplateRepository templates =
        app.providers().get<SettingsProviders>().whatsappTemplateRepositoryProvider();
    business = templates.businessId();
    // As an older business stands: no templates, nothing saying it was given them.
    for (const auto& t : app.context().database().collection("businesses/" + business + "/whatsappTemplates").get())
      templates.deleteTemplate(t.id());
    app.context().database().doc("businesses/" + business + "/settings/business")
        .update({{"whatsappTemplatesSeeded", docstore::FieldValue::deleteField()}});
  }
  auto app = start();
  EXPECT_TRUE(waitUntil([&] { return count(*app) == 6u; })) << count(*app);
  EXPECT_TRUE(app->context().database().doc("businesses/" + business + "/settings/business").get().getBool(
      "whatsappTemplatesSeeded"));
}

// A shop that removed its templates has no active one: the reminder sheet shows the way to
// the settings and "Kapat" whole from the first frame that shows them (not at the height of
// its loading line), at short wide windows.
TEST(WhatsappSheetFirstFrame, NoTemplateShowsWholeFromItsFirstFrame) {
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768}}) {
    SCOPED_TRACE(width);
    TempDir dir;
    Application app(appTestOptions(dir));
    app.window().resize(width, height);
    app.window().show();
    app.session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
    app.context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home"; }));
    app.providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer(
        {.name = QStringLiteral("Mehmet Demir"), .phone = "05321234567"});
    const WhatsappTemplateRepository templates =
        app.providers().get<SettingsProviders>().whatsappTemplateRepositoryProvider();
    for (const auto& t : app.context().database().collection("businesses/" + templates.businessId() + "/whatsappTemplates").get())
      templates.deleteTemplate(t.id());
    app.router().go("/transactions");
    ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/transactions" && app.router().currentPage(); }));
    drainEvents();

    FirstFrame frame;
    qApp->installEventFilter(&frame);
    ModalSheet* sheet = showWhatsappTemplateSendSheet(app.router().currentPage(), app.context(), app.providers(),
                                                      MessengerKey(), std::nullopt, QStringLiteral("Mehmet Demir"),
                                                      QStringLiteral("05321234567"), 1250);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(waitUntil([&] { return frame.seen; }));
    qApp->removeEventFilter(&frame);
    EXPECT_EQ(frame.message.toStdString(), "") << "the message on its first frame";
    EXPECT_EQ(frame.close.toStdString(), "") << "\"Kapat\" on the first frame of the message";
    // And once in place, inside the window.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating() && sheet->progress() >= 1.0; }));
    EXPECT_LE(sheet->surface()->geometry().bottom(), sheet->rect().bottom());
    Shots(width, height, false).take(&app.window(), QStringLiteral("whatsapp-no-template"));
    closeWindowOverlays(&app.window());
    drainEvents();
  }
}

}  // namespace
}  // namespace zentrova::testing
