#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/overlays/messenger.h"

namespace zentrova {

class AppContext;
class FeatureProviders;
class SessionContext;

// What the settings screens work with. The providers are asked for at the moment of use;
// screens keep only the live values they got.
struct SettingsScreenServices {
  AppContext* app = nullptr;
  SessionContext* session = nullptr;
  FeatureProviders* providers = nullptr;
  MessengerKey messenger;
  // Tiles of screens that other parts of the application own; a missing one opens a
  // placeholder page.
  std::function<void(QWidget* from)> openStaffManagement;
  std::function<void(QWidget* from)> openOwnerPassword;
  std::function<void(QWidget* from)> openPrivacyMode;
  std::function<void(QWidget* from)> openNotificationSettings;
  std::function<void(QWidget* from)> openDataBackup;
  std::function<void(QWidget* from)> openDataImport;
  // The path of one picked image, empty when the user cancels; a file dialog when unset.
  std::function<QString(QWidget* parent)> pickImageFile;
};

// Shows `text` as a snack bar on the root messenger (4 s).
void showSettingsSnackBar(const SettingsScreenServices& services, const QString& text);

// Runs a write on the next turn, whether or not the page is still there; a failure ends in a
// log line and a call of `failed` (when given).
void writeWithoutWaiting(std::function<void()> write, const char* what, std::function<void()> failed = {});

}  // namespace zentrova
