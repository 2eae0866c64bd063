#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace zentrova {

// The tags the customer sheet suggests, in their order.
const QStringList& customerTagSuggestions();

// Edits a list of short tags the owner keeps: removable chips, a field (Enter or "Ekle" adds the
// trimmed text unless a tag equal to it ignoring case is there; the field clears either way)
// and one-tap chips for the suggestions not yet present. Every change goes to `onChanged` as
// a new list; the owner stores it and hands it back through setTags().
class TagInput : public QWidget {
 public:
  TagInput(const QStringList& tags, std::function<void(const QStringList&)> onChanged,
           const QStringList& suggestions, QWidget* parent = nullptr);

  void setTags(const QStringList& tags);
  const QStringList& tags() const { return tags_; }
  QLineEdit* field() const { return field_; }
  // The suggestions shown now, in their order.
  QStringList shownSuggestions() const;

  void addTag(const QString& text);
  void removeTag(const QString& tag);

 private:
  void rebuildChips();

  QStringList tags_;
  std::function<void(const QStringList&)> onChanged_;
  QStringList suggestions_;
  QWidget* chips_ = nullptr;
  QWidget* suggestionRow_ = nullptr;
  QLineEdit* field_ = nullptr;
};

}  // namespace zentrova
