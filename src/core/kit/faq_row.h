#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace zentrova {

class KitIconButton;

// A question that opens to show its answer below it; starts closed.
class FaqRow : public QWidget {
 public:
  FaqRow(const QString& question, const QString& answer, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  void toggle() { setExpanded(!expanded_); }
  QAbstractButton* header() const;
  QLabel* answerLabel() const { return answer_; }

 private:
  class Header;
  Header* header_;
  QLabel* answer_;
  bool expanded_ = false;
};

}  // namespace zentrova
