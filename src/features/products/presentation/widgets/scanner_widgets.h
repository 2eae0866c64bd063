#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/products/application/continuous_scan_controller.h"
#include "platform/camera/haptic_feedback.h"
#include "platform/camera/scanner_backend.h"

class QLabel;

class QLineEdit;

namespace zentrova {

// The camera picture, cropped to fill, with the scanning frame in the middle. The frame's
// border pulses for a haptic impact (green medium, red heavy), the desktop's vibration.
class ScannerCameraView : public QWidget {
 public:
  static constexpr int kPulseMs = 150;
  // How long a notice about a picture (one that could not be read) stays.
  static constexpr int kNoticeMs = 4000;

  ScannerCameraView(QSize frameSize, QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  // A line above the scanning frame for kNoticeMs: a picture that could not be used.
  void showNotice(const QString& text);
  void setBusy(bool busy);
  void pulse(camera::HapticImpact impact);
  // Where the frame is drawn, in this widget.
  QRect scanFrameRect() const;
  // Moves the frame's centre up by `px` (the continuous page's sheet covers the bottom).
  void setFrameLift(int px);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeNotice();

  QImage picture_;
  QSize frameSize_;
  QLabel* notice_ = nullptr;
  int noticeSerial_ = 0;
  bool busy_ = false;
  int lift_ = 0;
  std::optional<camera::HapticImpact> pulse_;
  int pulseSerial_ = 0;
};

// In place of the picture when the camera cannot run: why, and a way to type the code.
class CameraErrorView : public QWidget {
 public:
  CameraErrorView(const camera::ScannerFailure& failure, std::function<void()> manualEntry, QWidget* parent = nullptr);

  QString message() const;
  // Keeps the message and its button above what covers the bottom of the area (a card).
  void setBottomInset(int px);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* message_;
};

// The dialog "Barkodu Elle Gir": `done` hears the trimmed text on `confirmLabel` or Enter, none
// on "İptal", Esc or a tap outside. `initial` is already in the field (keys typed on a page).
// Returns the dialog's field (null when nothing opened); it goes with the dialog.
QLineEdit* openManualBarcodeDialog(QWidget* from, const QString& confirmLabel, const QString& initial,
                             std::function<void(const std::optional<QString>&)> done);

// The running list of the continuous scanner, for a QListView.
class ScanLinesModel : public QAbstractListModel {
 public:
  explicit ScanLinesModel(const ContinuousScanController& controller, QObject* parent = nullptr)
      : QAbstractListModel(parent), controller_(controller) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void reload() {
    beginResetModel();
    endResetModel();
  }
  const ContinuousScanController::Line* line(int row) const;

 private:
  const ContinuousScanController& controller_;
};

// Paints a line: name, price " / " unit, and minus, quantity, plus and remove at the end.
class ScanLineDelegate : public QStyledItemDelegate {
 public:
  enum class Action { minus, plus, remove };
  static constexpr int kRowHeight = 64;

  explicit ScanLineDelegate(std::function<void(int row, Action action)> onAction, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), onAction_(std::move(onAction)) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // The button of `action` in a row's rectangle.
  static QRect actionRect(const QRect& row, Action action);

 private:
  std::function<void(int, Action)> onAction_;
};

}  // namespace zentrova
