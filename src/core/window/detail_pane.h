#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/kit/window_width.h"
#include "platform/state/live.h"

class QHBoxLayout;
class QMargins;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zentrova {

// Makes the page a detail screen shows; the page belongs to whoever shows it.
using PageBuilder = std::function<QWidget*()>;

// What the shell does for detail screens in its narrow layout. The shell implements it and
// attaches itself to the controller.
class DetailScreenHost {
 public:
  virtual ~DetailScreenHost() = default;
  // Shows `page` as a full page over the whole shell, bottom bar included; the host owns it.
  virtual void pushFullPage(QWidget* page) = 0;
  // Leaves the full page that holds `page` (going back to what was below it).
  virtual void popFullPage(QWidget* page) = 0;
};

// Which detail screen the wide shell shows in its content area, in place of the branch.
class DetailPaneController {
 public:
  // Window widths from here up show detail screens in the pane.
  static constexpr int kPaneMinWidth = kWideWindowFrom;
  // The builder of the screen in the pane; none while the pane is closed. Each opening is a
  // new value, so listeners rebuild the pane even for the same screen.
  using Value = std::shared_ptr<const PageBuilder>;

  DetailPaneController();

  const Value& value() const { return value_->get(); }
  state::LivePtr<Value> state() const { return value_; }
  bool isOpen() const { return static_cast<bool>(value()); }

  void open(PageBuilder builder);
  // The shell's content area then shows the current branch again.
  void close();

  void setHost(DetailScreenHost* host) { host_ = host; }
  DetailScreenHost* host() const { return host_; }

 private:
  state::LivePtr<Value> value_;
  DetailScreenHost* host_ = nullptr;
};

// The application's one controller.
DetailPaneController& detailPaneController();

// Opens a secondary screen: in the pane when `context`'s window is at least 900 pixels wide,
// otherwise as a full page through the controller's host.
void openDetailScreen(QWidget* context, const PageBuilder& builder);

// The pane the wide shell puts in its content area: a small page stack whose first page is
// the detail screen. Pages the detail screen pushes stack on it; going back from the detail
// screen itself closes the pane.
class DetailPane : public QWidget {
 public:
  explicit DetailPane(const PageBuilder& builder, QWidget* parent = nullptr);

  // The pane that holds `widget`, or none.
  static DetailPane* of(const QWidget* widget);

  void push(QWidget* page);
  // One page back; from the detail screen this closes the pane.
  void pop();
  // Pages shown, the detail screen included.
  int depth() const;
  QWidget* currentPage() const;

 private:
  QStackedWidget* stack_;
  // Per page pushed on the first one, the control that had the keyboard when it was pushed.
  std::vector<QPointer<QWidget>> openers_;
};

// Back from the page that holds `from`: one page back inside a pane (closing it from the detail
// screen), else the host leaves the full page.
void popDetailScreen(QWidget* from);
// Shows `page` above the page that holds `from`: on its pane, else as a full page.
void pushDetailPage(QWidget* from, QWidget* page);

class KitIconButton;
// The back control ("Geri") for the top bar of a detail screen or a page it pushed.
KitIconButton* makeDetailBackButton(QWidget* parent = nullptr);

// The frame of a detail page: `page` gets its own ground and a column (`root`) whose first row
// is the top bar; the back control, title and actions go in `barRow`.
struct DetailPageFrame {
  QVBoxLayout* root;
  QWidget* bar;
  QHBoxLayout* barRow;
};
DetailPageFrame makeDetailPageFrame(QWidget* page);
// A scrolling column at most `maxWidth` wide with `margins` around it, added to `frame`'s root
// taking the height left.
struct ScrollColumn {
  QScrollArea* scroll;
  QWidget* body;
  QVBoxLayout* column;
};
ScrollColumn addScrollColumn(QWidget* page, QVBoxLayout* root, int maxWidth, const QMargins& margins, int spacing);

}  // namespace zentrova
