#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/settings/business_profile.h"
#include "features/products/data/models/product.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/presentation/quote_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace zentrova {

class AmountEcho;

class KitButton;
class QuoteStyleCard;
class QuoteSwatch;
class SegmentButton;

// The editor's form: one scrolling column over a QuoteEditorState and the bar with the two
// save buttons. Every change shows at once, the totals included.
class QuoteEditorForm : public QWidget {
 public:
  QuoteEditorForm(const QuoteScreenServices& services, std::optional<Quotation> existing, QWidget* parent = nullptr);
  ~QuoteEditorForm() override;

  const QuoteEditorState& state() const { return state_; }

  // The operations behind the form's controls (tests call them too).
  void pickCustomer();
  void addItem(bool service);
  void editItem(int index);
  void pickDate(bool validUntil);
  void pickCustomColor();
  void save(bool preview);
  // Replaces this form by one on the stored quotation (the screen builds it): offered when a
  // save was refused because the quotation changed since this form was opened.
  void setOnLoadNewer(std::function<void(const Quotation&)> load) { onLoadNewer_ = std::move(load); }
  void loadNewer();
  // Told the quotation's id after each save that wrote it.
  void setOnSaved(std::function<void(const QString& id)> saved) { onSaved_ = std::move(saved); }

 private:
  void build();
  QWidget* section(const QString& title);
  void refresh();
  void refreshCustomer();
  void refreshLines();
  void refreshVat();
  void refreshDates();
  void refreshPdf();
  void refreshStyles();
  void refreshTotals();
  void refreshSaving();
  // Puts the form's Tab stops in the window's Tab order as they stand, the saves last.
  void orderTabs();
  void tryApplyDefaults();
  void offerNewerVersion(const QString& message);
  void openLineDialog(std::optional<int> index, std::optional<QuoteItem> existing, std::optional<Product> product);

  QuoteScreenServices services_;
  QuoteEditorState state_;
  bool saving_ = false;

  QVBoxLayout* column_ = nullptr;
  QWidget* pickCard_ = nullptr;
  QWidget* chosenCard_ = nullptr;
  QLabel* chosenName_ = nullptr;
  QLabel* chosenPhone_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QLineEdit* phoneField_ = nullptr;
  QLineEdit* titleField_ = nullptr;
  QVBoxLayout* linesBox_ = nullptr;
  QLabel* discountLabel_ = nullptr;
  QLineEdit* discountField_ = nullptr;
  AmountEcho* discountEcho_ = nullptr;
  SegmentButton* amountSegment_ = nullptr;
  SegmentButton* percentSegment_ = nullptr;
  QCheckBox* vatSwitch_ = nullptr;
  QWidget* vatRateBox_ = nullptr;
  QLabel* priceBasis_ = nullptr;
  QLineEdit* vatRateField_ = nullptr;
  QPlainTextEdit* noteField_ = nullptr;
  KitButton* dateButton_ = nullptr;
  KitButton* validButton_ = nullptr;
  QWidget* clearValid_ = nullptr;
  QWidget* pdfCard_ = nullptr;
  QVBoxLayout* pdfBox_ = nullptr;
  // Kept by hand: the painted buttons have no meta-object of their own to find them by.
  std::vector<QuoteStyleCard*> styleCards_;
  std::vector<QuoteSwatch*> swatches_;
  QVBoxLayout* totalsBox_ = nullptr;
  KitButton* saveButton_ = nullptr;
  KitButton* previewButton_ = nullptr;

  state::LivePtr<state::AsyncValue<double>> defaultVat_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::Subscription vatSub_, profileSub_;
  std::function<void(const Quotation&)> onLoadNewer_;
  std::function<void(const QString&)> onSaved_;
};

}  // namespace zentrova
