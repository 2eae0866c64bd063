#pragma once

#include <QDialog>
#include <QStringList>

class QKeyEvent;
class QPushButton;

namespace zentrova {

class TagInput;

// The customer list's tag dialog: tags to add (with the customer sheet's suggestions) and tags
// to remove, each a TagInput. "Uygula" is enabled while either list has a tag.
class BulkTagDialog : public QDialog {
 public:
  BulkTagDialog(int customerCount, QWidget* parent = nullptr);

  const QStringList& addTags() const { return add_; }
  const QStringList& removeTags() const { return remove_; }
  TagInput* addInput() const { return addInput_; }
  TagInput* removeInput() const { return removeInput_; }
  QPushButton* applyButton() const { return apply_; }

 protected:
  // Enter belongs to the tag fields (it adds a chip): only a click on "Uygula" applies.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();

  QStringList add_, remove_;
  TagInput* addInput_ = nullptr;
  TagInput* removeInput_ = nullptr;
  QPushButton* apply_ = nullptr;
};

}  // namespace zentrova
