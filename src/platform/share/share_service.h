#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace zentrova {

enum class ShareOutcome { shared, cancelled, failed };

using ShareDone = std::function<void(ShareOutcome)>;

// Hands text or a file to the user outside the application. On a desktop: text goes to the
// clipboard (the caller says so in a snack bar), a file is saved where the user chooses.
class ShareService {
 public:
  virtual ~ShareService() = default;
  virtual ShareOutcome shareText(const QString& text) = 0;
  // `fileName` is only a suggestion: already safe (see safeFileName). Returns at once; `done`
  // hears the outcome later, and never when `parent` went first (its dialog goes with it).
  virtual void shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName, const QString& mimeType,
                         ShareDone done) = 0;
};

class DesktopShareService final : public ShareService {
 public:
  ShareOutcome shareText(const QString& text) override;
  // A save dialog of `parent`'s window, opened without a local event loop: the shell it sits
  // in may be taken away (a lock, a sign-out) while it is open.
  void shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName, const QString& mimeType,
                 ShareDone done) override;
};

}  // namespace zentrova
