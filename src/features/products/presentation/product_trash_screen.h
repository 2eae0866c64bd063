#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "features/products/data/models/product.h"
#include "features/products/presentation/product_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zentrova {

class ProductTrashModel;

// The trashed products, most recently trashed first, each with the days it has left. Opening
// the screen purges what the business's retention (1 to 365 days) has let expire. "Geri
// Getir" restores at once; "Kalıcı Sil" (not offered on a staff device) asks for the owner PIN.
class ProductTrashScreen : public QWidget {
 public:
  explicit ProductTrashScreen(ProductScreenServices services, QWidget* parent = nullptr);
  ~ProductTrashScreen() override;

  void restore(const QString& id);
  void confirmPermanentDelete(const QString& id);

  QListView* list() const { return list_; }
  // The days-left line of each shown product, in order.
  QStringList daysLeftTexts() const;
  bool permanentDeleteOffered() const;
  QString emptyText() const;

 private:
  void refresh();
  void purgeExpired();
  const Product* find(const QString& id) const;
  void showSnack(const QString& text) const;

  ProductScreenServices services_;
  state::LivePtr<state::AsyncValue<ProductList>> trash_;
  state::LivePtr<state::AsyncValue<std::int64_t>> retention_;
  std::vector<state::Subscription> subscriptions_;

  QStackedWidget* body_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QListView* list_ = nullptr;
  ProductTrashModel* model_ = nullptr;
};

}  // namespace zentrova
