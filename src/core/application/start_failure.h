#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <memory>

namespace zentrova {

// What the user reads when the application cannot start: "Zentrova başlatılamadı." and the
// cause's own words (a store that is open in another window, a data folder that cannot be
// written), never a path.
QString startFailureText(const std::exception_ptr& error);

// The box that says it, with one "Tamam" button: it shows before the toolkit's translations
// are installed, so no standard button of its own.
std::unique_ptr<QMessageBox> makeStartFailureBox(const QString& text);

}  // namespace zentrova
