#pragma once

#include <optional>

#include "core/data/settings/whatsapp_template_repository.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace zentrova {

class KitButton;

// The templates the list shows: of the category (all when none) and, for a non-empty query
// (already lower-cased), whose lower-cased name or description contains it. Order kept.
WhatsappTemplateList filterTemplates(const WhatsappTemplateList& templates,
                                     const std::optional<WhatsappTemplateCategory>& category, const QString& query);
// Replaces the selection [start, end) of `text` by `placeholder` (an unset or stale end
// counts as the end of the text); gives the new text and the cursor right after it.
std::pair<QString, int> insertPlaceholder(const QString& text, int start, int end, const QString& placeholder);

// "WhatsApp Ayarları": the business's message templates.
class WhatsappSettingsScreen : public SettingsPage {
 public:
  explicit WhatsappSettingsScreen(SettingsScreenServices services, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  void selectCategory(const std::optional<WhatsappTemplateCategory>& category);
  // The names of the rows shown, in order.
  QStringList shownNames() const;
  QLabel* countLabel() const { return count_; }
  QLabel* emptyLabel() const { return empty_; }
  void openEditor(const std::optional<WhatsappTemplate>& existing = std::nullopt);
  void viewTemplate(const WhatsappTemplate& t);
  void deleteTemplate(const WhatsappTemplate& t);
  // The more-menu entries of the row of `templateId`.
  QStringList menuEntries(const QString& templateId) const;
  void runMenuEntry(const QString& templateId, const QString& entry);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void relayout();
  QWidget* buildRow(const WhatsappTemplate& t);
  const WhatsappTemplate* find(const QString& id) const;

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<WhatsappTemplateList>> templates_;
  state::Subscription sub_;
  std::optional<WhatsappTemplateCategory> category_;
  QString query_;
  bool seeded_ = false;
  bool narrow_ = false;
  KitButton* create_ = nullptr;
  QBoxLayout* headerLayout_ = nullptr;
  std::vector<std::pair<std::optional<WhatsappTemplateCategory>, KitButton*>> tabs_;
  QLineEdit* search_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* count_ = nullptr;
  QStringList shown_;
};

}  // namespace zentrova
