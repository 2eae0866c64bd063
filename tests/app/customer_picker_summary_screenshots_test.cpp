/*
 * Takes pictures of the customer picker, then the summary sheet that a customer's "Detay" action
 * opens, then the tags on the customer edit sheet. The picker's callback stores the chosen
 * customer, and that value drives the later route and the edit sheet. Each sheet is found as the
 * window's top overlay route. The picker must have gone before "Detay" is pressed, so that the
 * next top sheet is the summary.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QMouseEvent>

#include "app/application.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/customers/presentation/widgets/tag_input.h"
#include "core/window/shell_overlays.h"
#include "app_test_options.h"
#include "screenshot_walk.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Pictures of the customer picker and the summary sheet on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=PickerSummaryScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class PickerSummaryScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(PickerSummaryScreenshots, PickerThenSummary) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&](const QString& name) { walk.snap(name, 700); };

  // The picker is fed by this stream, so the test waits until it holds a non-empty value before
  // opening the picker.
  auto customers = app->providers().get<CustomerProviders>().customersStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return customers->get().hasValue() && !customers->get().value().isEmpty(); }));
  std::optional<Customer> chosen;
  // The callback copies the pick into chosen; the wait at the end of the picker steps depends on
  // it.
  showCustomerPickerSheet(app->router().currentPage(), customers, [&](const std::optional<Customer>& c) { chosen = c; });
  ModalSheet* picker = nullptr;
  // Until the top overlay route is a ModalSheet, the cast yields null and the wait goes on.
  ASSERT_TRUE(waitUntil([&] { return (picker = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))); }));
  snap("1-picker");
  // Typing "ay" narrows the list, and the assert below requires at least one match to remain.
  need<QLineEdit>(picker->content(), "search")->setText("ay");
  snap("2-picker-search");
  auto* list = need<QListView>(picker->content(), "customers");
  ASSERT_GT(list->model()->rowCount(), 0);
  // Emits clicked on row 0 of the filtered model directly, with no mouse event.
  Q_EMIT list->clicked(list->model()->index(0, 0));
  ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));

  // The detail route is built from the picked customer's id.
  app->router().go("/customers/" + chosen->id);
  QWidget* detay = nullptr;
  // Waits for a visible child named "action:Detay" on the new page.
  ASSERT_TRUE(waitUntil([&] {
    return app->router().currentPage() &&
           (detay = app->router().currentPage()->findChild<QWidget*>("action:Detay")) && detay->isVisible();
  }));
  // The picker has gone out, so the sheet on top is the one "Detay" opens.
  ASSERT_TRUE(waitUntil([&] { return routesAtRest(&app->window()) && !OverlayRoute::topOf(&app->window()); }));
  // A press followed by a release at the widget's centre makes a full left click. The release
  // reports no buttons held, and the global position is mapped from the local point.
  const QPointF at(detay->rect().center());
  QMouseEvent press(QEvent::MouseButtonPress, at, detay->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(detay, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, detay->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(detay, &release);
  ModalSheet* summary = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (summary = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))); }));
  snap("3-summary");
  // Masking is switched off again right after the picture, so the later pictures are unmasked.
  app->context().privacyMode().setMasked(true);
  snap("4-summary-masked");
  app->context().privacyMode().setMasked(false);

  // The customer sheet's tags on the "Diğer" tab.
  closeWindowOverlays(&app->window());
  // Lets the closing overlays finish before routing back to the list.
  drainEvents();
  app->router().go("/customers");
  CustomerListScreen* listScreen = nullptr;
  // Uses the same page-or-child lookup as the customer list pictures.
  ASSERT_TRUE(waitUntil([&] {
    QWidget* page = app->router().currentPage();
    listScreen = page ? (dynamic_cast<CustomerListScreen*>(page) ? dynamic_cast<CustomerListScreen*>(page)
                                                            : page->findChild<CustomerListScreen*>())
                : nullptr;
    return listScreen != nullptr;
  }));
  listScreen->editCustomer(*chosen);
  ModalSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))); }));
  auto* tabs = need<QTabWidget>(sheet->content());
  ASSERT_NE(tabs, nullptr);
  // Tab index 3 is made current before its "tags" widget is looked up.
  tabs->setCurrentIndex(3);
  auto* tags = dynamic_cast<TagInput*>(sheet->content()->findChild<QWidget*>("tags"));
  ASSERT_NE(tags, nullptr);
  tags->addTag("VIP");
  tags->addTag("Pazar müşterisi");
  // "Toptan" is left typed in the field without addTag, so it shows as an entry not yet added.
  tags->field()->setText("Toptan");
  snap("5-sheet-tags");
}

// Three runs: wide in light and dark, and a narrow size in light only.
INSTANTIATE_TEST_SUITE_P(Sizes, PickerSummaryScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(420, 860, false)));

}  // namespace
}  // namespace zentrova::testing
