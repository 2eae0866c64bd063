/*
 * Takes a numbered series of snapshots of the product screens on a SeededWalk business, once for
 * each size and theme in the Sizes instantiation. The list screen is driven through its own
 * setters, covering query, filter, page and filter panel, as well as the privacy mask. Then the
 * add, edit, quick-lookup and delete overlays are opened directly with services built from the
 * application's context and providers. Each one is closed with closeWindowOverlays before the next
 * opens. Two products are deleted through the repository before the trash screen is opened, so the
 * trash picture has entries.
 */
#include <gtest/gtest.h>

#include "app/product_setup.h"
#include "features/products/application/product_providers.h"
#include "core/window/shell_overlays.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/product_trash_screen.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "features/products/presentation/widgets/product_quick_lookup_sheet.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the product screens, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:41 app_tests
//   --gtest_filter=Sizes/ProductScreenshots.*
// (seeded with `--products 5000 --owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class ProductScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ProductScreenshots, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  // open returns an empty string on success and the reason otherwise, so a failed open fails the
  // test with that reason.
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  auto snap = [&walk](const QString& name) { walk.snap(name); };
  ProductListScreen* screen = walk.go<ProductListScreen>("/products");
  ASSERT_NE(screen, nullptr);
  // The seeded list may take long to load, so this wait gets 20000 instead of the default and
  // passes once at least kSeededProducts rows are there.
  ASSERT_TRUE(waitUntil([&] { return int(screen->rows().size()) >= kSeededProducts; }, 20000));
  snap("1-list");

  QString barcode;
  // The first row with a non-empty barcode supplies the search term; the empty query afterwards
  // clears the search.
  for (const Product* p : screen->rows().rows)
    if (p->barcode && !p->barcode->isEmpty()) {
      barcode = *p->barcode;
      break;
    }
  screen->setQuery(barcode);
  snap("2-barcode-search");
  screen->setQuery(QString());

  ProductFilterState::Changes critical;
  critical.stockStatus = StockStatusFilter::critical;
  // Each filter is built from the defaults with only its own changes, so an earlier filter never
  // carries over.
  screen->setFilter(ProductFilterState::defaults().copyWith(critical));
  snap("3-critical-stock");
  ProductFilterState::Changes best;
  best.salesStatus = SalesStatusFilter::bestSellers;
  best.sortOption = ProductSortOption::highestMargin;
  screen->setFilter(ProductFilterState::defaults().copyWith(best));
  // Page 1 counts from zero, so this is the second page, as the picture's name says.
  screen->setPage(1);
  snap("4-best-sellers-by-margin-page-2");
  screen->openFilterPanel();
  snap("5-filter-panel");
  closeWindowOverlays(&app->window());
  // The filter is reset so the masked picture and the sheets show the unfiltered list.
  screen->setFilter(ProductFilterState::defaults());

  app->context().privacyMode().setMasked(true);
  snap("6-masked");
  app->context().privacyMode().setMasked(false);

  // The router is handed over in a shared QPointer slot, which reads null once that router is
  // destroyed.
  auto slot = std::make_shared<QPointer<router::Router>>(&app->router());
  const ProductScreenServices services =
      makeProductScreenServices(app->context(), app->providers(), MessengerKey(), OwnerLockServices(), slot);
  showAddEditProductSheet(screen, services);
  snap("7-add-sheet");
  closeWindowOverlays(&app->window());
  showAddEditProductSheet(screen, services, *screen->rows()[0]);
  snap("8-edit-sheet");
  closeWindowOverlays(&app->window());
  // The known lookup pairs the first barcode found with the fourth row's product; the unknown one
  // below passes no product.
  showProductQuickLookupSheet(screen, services, barcode, *screen->rows()[3]);
  snap("9-lookup-known");
  closeWindowOverlays(&app->window());
  showProductQuickLookupSheet(screen, services, "8690000000017", std::nullopt);
  snap("10-lookup-unknown");
  closeWindowOverlays(&app->window());
  screen->confirmDelete(screen->rows()[1]->id);
  snap("11-delete-dialog");
  closeWindowOverlays(&app->window());
  const ProductRepository repository = app->providers().get<ProductProviders>().productRepositoryProvider();
  // Two products go to the trash through the repository, with no dialog, so the trash screen has
  // rows to show.
  repository.deleteProduct(screen->rows()[1]->id);
  repository.deleteProduct(screen->rows()[2]->id);
  screen->openTrash();
  ASSERT_TRUE(waitUntil([&] { return findIn<ProductTrashScreen>(app->router().currentPage()) != nullptr; }));
  snap("12-trash");
}

// Five runs: 1280×800 light and dark, 600×900 light, and 420×860 light and dark.
INSTANTIATE_TEST_SUITE_P(Sizes, ProductScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 860, false),
                                           std::make_tuple(420, 860, true)));

}  // namespace
}  // namespace zentrova::testing
