#include "platform/share/share_service.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>

namespace zentrova {

ShareOutcome DesktopShareService::shareText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return ShareOutcome::failed;
  clipboard->setText(text);
  return ShareOutcome::shared;
}

ShareOutcome DesktopShareService::shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName,
                                            const QString& mimeType) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QFileDialog dialog(parent, QStringLiteral("Kaydet"), QDir(folder).filePath(fileName));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (!mimeType.isEmpty()) dialog.setMimeTypeFilters({mimeType});
  dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return ShareOutcome::cancelled;
  QSaveFile file(dialog.selectedFiles().first());
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return ShareOutcome::failed;
  return ShareOutcome::shared;
}

}  // namespace zentrova
