#pragma once

#include <QStringList>
#include <functional>

#include "core/overlays/overlay_dialog.h"

class QKeyEvent;

namespace zentrova {

class KitButton;
class TagInput;

// The customer list's tag dialog, titled "<n> Müşteriye Etiket Uygula": tags to add (with the
// customer sheet's suggestions) and tags to remove, each a TagInput. "Uygula" is enabled while
// either list has a tag.
class BulkTagDialog : public DialogBody {
 public:
  explicit BulkTagDialog(int customerCount, QWidget* parent = nullptr);

  const QStringList& addTags() const { return add_; }
  const QStringList& removeTags() const { return remove_; }
  TagInput* addInput() const { return addInput_; }
  TagInput* removeInput() const { return removeInput_; }
  KitButton* applyButton() const { return apply_; }
  KitButton* cancelButton() const { return cancel_; }

 protected:
  // Enter belongs to the tag fields (it adds a chip): only a click on "Uygula" applies.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();

  QStringList add_, remove_;
  TagInput* addInput_ = nullptr;
  TagInput* removeInput_ = nullptr;
  KitButton* cancel_ = nullptr;
  KitButton* apply_ = nullptr;
};

// Opens the dialog over `from`'s window, the page dimmed behind it; `apply(add, remove)` runs on
// "Uygula". Nothing opens without a window.
OverlayDialog* openBulkTagDialog(QWidget* from, int customerCount,
                                 std::function<void(const QStringList& add, const QStringList& remove)> apply);

}  // namespace zentrova
