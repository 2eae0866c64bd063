/*
 * Shares text by putting it on the system clipboard. Shares a file through a non-blocking save
 * dialog that suggests the Documents folder (or home), writes the bytes with QSaveFile when
 * accepted and reports shared, cancelled or failed to done.
 */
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
  // With no clipboard the share reports failed.
  if (!clipboard) return ShareOutcome::failed;
  clipboard->setText(text);
  return ShareOutcome::shared;
}

void DesktopShareService::shareFile(QWidget* parent, const QByteArray& bytes, const QString& fileName,
                                    const QString& mimeType, ShareDone done) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A platform without a Documents location falls back to the home directory.
  if (folder.isEmpty()) folder = QDir::homePath();
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("Kaydet"),
                                 QDir(folder).filePath(fileName));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // An empty MIME type leaves the dialog's default filters.
  if (!mimeType.isEmpty()) dialog->setMimeTypeFilters({mimeType});
  dialog->selectFile(fileName);
  // No answer for a page that went while the dialog was open.
  QObject* context = parent ? static_cast<QObject*>(parent) : dialog;
  // bytes is captured by value, so the caller's array need not outlive this call.
  QObject::connect(dialog, &QDialog::finished, context, [dialog, bytes, done](int result) {
    const QStringList chosen = dialog->selectedFiles();
    ShareOutcome outcome = ShareOutcome::cancelled;
    // An accepted dialog with no file selected still counts as cancelled.
    if (result == QDialog::Accepted && !chosen.isEmpty()) {
      // QSaveFile writes beside the target and replaces it only on commit, so a short write or
      // failed commit leaves any existing file as it was.
      QSaveFile file(chosen.first());
      outcome = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()
                    ? ShareOutcome::shared
                    : ShareOutcome::failed;
    }
    if (done) done(outcome);
  });
  dialog->open();
}

}  // namespace zentrova
