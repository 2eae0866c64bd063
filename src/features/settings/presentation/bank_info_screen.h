#pragma once

#include <QSet>

#include "core/data/settings/bank_account_repository.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QBoxLayout;
class QVBoxLayout;

namespace zentrova {

class KitButton;

// The bank block a debt message carries for `account` ("Ödeme için:" and the filled lines).
QString bankPreviewText(const BankAccount& account);

// "Banka Bilgileri": the business's bank accounts and which one debt messages carry.
class BankInfoScreen : public SettingsPage {
 public:
  explicit BankInfoScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  KitButton* addButton() const { return add_; }
  // The account dialog for a new account, or for `existing`.
  void openAccountDialog(const std::optional<BankAccount>& existing = std::nullopt);
  void deleteAccount(const BankAccount& account);
  void toggleExpanded(const QString& id);
  void togglePreview(const QString& id);
  // The card of the account with `id`.
  QWidget* card(const QString& id) const;
  ElidedLabel* summaryDefault() const { return summaryDefault_; }
  QLabel* summaryCount() const { return summaryCount_; }
  QWidget* emptyCard() const { return empty_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void relayout();
  QWidget* buildCard(const BankAccount& account);

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<BankAccountList>> accounts_;
  state::Subscription sub_;
  QSet<QString> expanded_;
  QSet<QString> previewed_;
  bool migrated_ = false;
  KitButton* add_ = nullptr;
  QBoxLayout* summaryLayout_ = nullptr;
  QLabel* summaryCount_ = nullptr;
  ElidedLabel* summaryDefault_ = nullptr;
  QLabel* summaryBadge_ = nullptr;
  QWidget* empty_ = nullptr;
  QVBoxLayout* cards_ = nullptr;
  QWidget* cardsHost_ = nullptr;
  std::vector<std::pair<QString, QWidget*>> cardWidgets_;
  // Whether the cards shown were built for a narrow page (their buttons on a row of their own).
  bool cardsNarrow_ = false;
};

}  // namespace zentrova
