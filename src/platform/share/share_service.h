#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace zentrova {

enum class ShareOutcome { shared, cancelled, failed };

// Hands text or a file to the user outside the application. On a desktop: text goes to the
// clipboard (the caller says so in a snack bar), a file is saved where the user chooses.
class ShareService {
 public:
  virtual ~ShareService() = default;
  virtual ShareOutcome shareText(const QString& text) = 0;
  // `fileName` is only a suggestion: already safe (see safeFileName).
  virtual ShareOutcome shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName,
                                 const QString& mimeType) = 0;
};

class DesktopShareService final : public ShareService {
 public:
  ShareOutcome shareText(const QString& text) override;
  ShareOutcome shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName,
                         const QString& mimeType) override;
};

}  // namespace zentrova
