#pragma once

#include <QStackedWidget>

namespace zentrova {

// A stack of pages that sizes itself by the page it shows. A plain QStackedWidget asks every
// page it holds for its size hints and heights for width on each layout pass; a shell keeps
// every section opened so far, hidden, so each pass measured all of them (the wrapped labels
// of every report card among them) and grew with each section visited.
class PageStack : public QStackedWidget {
 public:
  explicit PageStack(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
};

}  // namespace zentrova
