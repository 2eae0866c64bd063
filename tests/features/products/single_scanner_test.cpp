/*
 * Checks the single-code barcode scanner page opened by showBarcodeScannerScreen when the camera
 * cannot deliver codes. Each test builds a bare window and may point ScannerServices at an
 * ImageFileScannerBackend over a temporary folder. It records the page's callback in a nested
 * optional: unset means the callback has not run, and a set outer value holds whatever optional
 * code it passed. Helper functions find widgets by text, object name or accessible name and use
 * hit testing to check that a widget is not covered. The tests then drive the manual entry dialog
 * and the notice shown for an unreadable picture.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "core/widget_test_helpers.h"
#include "features/products/presentation/widgets/barcode_scanner_screens.h"
#include "features/products/presentation/widgets/scanner_widgets.h"
#include "platform/camera/image_file_scanner_backend.h"
#include "barcode_labels.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The widget a click at `w`'s centre lands on is `w` or one of its children.
bool reachable(QWidget* w) {
  // Hit tests at the widget's centre in top-level window coordinates; childAt returns the deepest
  // visible child there.
  QWidget* top = w->window();
  QWidget* hit = top->childAt(w->mapTo(top, w->rect().center()));
  // No hit at all, as when the centre lies outside the window, counts as unreachable.
  return hit && (hit == w || w->isAncestorOf(hit));
}

// The manual entry dialog's field while a dialog is showing it.
QLineEdit* manualField(QWidget* window) {
  // Fields of the same name may linger hidden, so only a visible one counts; nullptr means no
  // dialog is showing the field.
  for (auto* f : window->findChildren<QLineEdit*>("manualBarcodeField"))
    if (f->isVisible()) return f;
  return nullptr;
}

// Unlike the fixture's lookup, this one also matches accessible names and takes only visible
// buttons.
QAbstractButton* buttonNamedOrLabelled(QWidget* root, const QString& textOrName) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if ((b->text() == textOrName || b->objectName() == textOrName || b->accessibleName() == textOrName) &&
        b->isVisible())
      return b;
  return nullptr;
}

// A camera that cannot run: the error view takes the picture's place, the bottom card with its
// hint and button stays above it, and the code can be typed from all three places.
TEST(SingleScannerPage, ACameraThatCannotRunLeavesTheHintAndThreeWaysToTypeTheCode) {
  struct Case {
    const char* name;
    // When false and there is no folder, services keep their defaults: the "no camera at all"
    // cases.
    bool emptyFolder;  // else no camera at all
    QString says;
    int width, height;
  };
  // The third case repeats the no-camera check in a low window, where the card and the error view
  // have to share little height.
  for (const Case& c : {Case{"no camera", false, "desteklemiyor", 1280, 800},
                        Case{"empty image folder", true, "Kamera açılamadı: Görüntü klasöründe okunabilir görüntü yok",
                             600, 900},
                        Case{"low window", false, "desteklemiyor", 600, 520}}) {
    SCOPED_TRACE(c.name);
    // A fresh temporary folder per case; in the empty-folder case the backend is pointed at it
    // with no picture inside.
    TempDir dir;
    QWidget window;
    window.resize(c.width, c.height);
    window.show();
    ScannerServices services;
    if (c.emptyFolder) {
      const QString folder = dir.path();
      services.backends = [folder] { return std::make_unique<camera::ImageFileScannerBackend>(folder); };
    }
    std::optional<std::optional<QString>> result;
    QPointer<QWidget> page = showBarcodeScannerScreen(&window, services, [&](const std::optional<QString>& code) {
      result = code;
    });
    ASSERT_TRUE(page);
    CameraErrorView* error = nullptr;
    // Waits for the error view and for the route's animation to end, so the geometry checks see
    // the final layout.
    ASSERT_TRUE(waitUntil([&] {
      error = dynamic_cast<CameraErrorView*>(page->findChild<QWidget*>("cameraErrorView"));
      auto* route = dynamic_cast<OverlayRoute*>(page.data());
      return error && error->isVisible() && route && !route->isAnimating();
    }));
    // A substring check, since the message may carry more text around the expected words.
    EXPECT_TRUE(error->message().contains(c.says)) << error->message().toStdString();

    QLabel* hint = nullptr;
    // The last label with the hint text wins.
    for (auto* l : page->findChildren<QLabel*>())
      if (l->text() == "Barkodu çerçeve içine getir.") hint = l;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(reachable(hint)) << "the hint is not covered";
    QAbstractButton* fallback = buttonNamedOrLabelled(page, "Kamera açılmıyor, elle gir");
    QAbstractButton* inError = buttonNamedOrLabelled(error, "Barkodu Elle Gir");
    QAbstractButton* inBar = buttonNamedOrLabelled(page, "Elle Gir");
    ASSERT_TRUE(fallback && inError && inBar);
    for (QAbstractButton* b : {fallback, inError, inBar}) EXPECT_TRUE(reachable(b)) << b->text().toStdString();
    // Both rectangles are mapped into page coordinates so they can be compared; the card is taken
    // as the fallback button's parent.
    const QRect errorButton(inError->mapTo(page, QPoint(0, 0)), inError->size());
    const QRect card(fallback->parentWidget()->mapTo(page, QPoint(0, 0)), fallback->parentWidget()->size());
    EXPECT_FALSE(errorButton.intersects(card)) << "the error view's button stays clear of the card";

    // Each of the three opens "Barkodu Elle Gir"; cancelling leaves the page open.
    for (QAbstractButton* b : {fallback, inError, inBar}) {
      b->click();
      QLineEdit* field = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (field = manualField(&window)) != nullptr; }))
          << b->text().toStdString();
      QAbstractButton* cancel = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        // Walks up from the field's parent to just below the window and searches each ancestor's
        // subtree for the cancel button, stopping at the first level that has one.
        for (QWidget* w = field->parentWidget(); w && !cancel && w != &window; w = w->parentWidget())
          for (auto* candidate : w->findChildren<QAbstractButton*>())
            if (candidate->text() == "İptal") cancel = candidate;
        return cancel != nullptr;
      }));
      cancel->click();
      ASSERT_TRUE(waitUntil([&] { return manualField(&window) == nullptr; }));
      // Cancelling never answers the page's callback.
      EXPECT_FALSE(result.has_value());
    }
    buttonNamedOrLabelled(error, "Barkodu Elle Gir")->click();
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = manualField(&window)) != nullptr; }));
    // The surrounding spaces must be trimmed before the code is passed on.
    field->setText("  8690000000012 ");
    // Return is sent straight to the field, submitting the dialog.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<QString>("8690000000012"));
    // Overlays are closed and events drained before this case's window goes out of scope.
    closeWindowOverlays(&window);
    drainEvents();
  }
}

// A picture that cannot be read is named over the camera area; the page keeps scanning.
TEST(SingleScannerPage, AnUnreadablePictureIsNamed) {
  TempDir dir;
  {
    // A three-byte file that cannot be decoded, written and closed before the backend reads the
    // folder.
    QFile cut(dir.file("a-cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("\xFF\xD8\xFF");
  }
  // A readable picture beside the broken one, so the backend still has something to scan.
  ASSERT_TRUE(saveBlank(dir.file("b-blank.png")));
  QWidget window;
  window.resize(1024, 768);
  window.show();
  ScannerServices services;
  const QString folder = dir.path();
  services.backends = [folder] { return std::make_unique<camera::ImageFileScannerBackend>(folder); };
  std::optional<std::optional<QString>> result;
  QPointer<QWidget> page =
      showBarcodeScannerScreen(&window, services, [&](const std::optional<QString>& code) { result = code; });
  ASSERT_TRUE(page);
  QLabel* notice = need<QLabel>(page, "scannerNotice");
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
  // The notice names the unreadable file by its name within the folder.
  EXPECT_EQ(notice->text(), "\"a-cut.jpg\" okunamadı: dosya bozuk ya da bir görüntü değil.");
  // No error view: a bad picture does not stop the camera, and no code is reported.
  EXPECT_EQ(page->findChild<QWidget*>("cameraErrorView"), nullptr);
  EXPECT_FALSE(result.has_value());
  closeWindowOverlays(&window);
  drainEvents();
}

}  // namespace
}  // namespace zentrova::testing
