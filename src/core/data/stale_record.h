#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace zentrova {

// What an editor is told when the record it was opened on has changed since (in this window,
// on another page or on another device): its save wrote nothing.
inline const QString kStaleRecordMessage =
    QStringLiteral("Bu kayıt sen düzenlerken değişti; üzerine yazılmadı. Yeni hâlini yükleyip yeniden düzenleyebilirsin.");
// The action offered with it.
inline const QString kLoadNewerLabel = QStringLiteral("Yeni Hâlini Yükle");

// The refusal of an edit whose record is no longer the one its editor was opened on. Raised
// inside the write's transaction, which reads the record: a change committed by another
// device between that read and the commit makes the commit retry, and the retry refuses.
class StaleRecordError : public std::runtime_error {
 public:
  StaleRecordError() : std::runtime_error(kStaleRecordMessage.toStdString()) {}
};

inline bool isStaleRecord(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const StaleRecordError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Throws StaleRecordError unless the stored record still is the one the editor opened.
inline void requireAsOpened(bool unchanged) {
  if (!unchanged) throw StaleRecordError();
}

}  // namespace zentrova
