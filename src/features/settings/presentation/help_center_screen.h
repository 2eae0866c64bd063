#pragma once

#include <vector>

#include "features/settings/presentation/widgets/settings_page.h"

namespace zentrova {

class FaqRow;

// "Yardım Merkezi": four questions with their answers and a pointer to the feedback form.
class HelpCenterScreen : public SettingsPage {
 public:
  explicit HelpCenterScreen(QWidget* parent = nullptr);

  const std::vector<FaqRow*>& entries() const { return entries_; }

 private:
  std::vector<FaqRow*> entries_;
  QWidget* hint_ = nullptr;
};

}  // namespace zentrova
