#include "core/overlays/date_picker.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/text/formatters.h"

namespace zentrova {

QDate clampedInitialDay(const QDate& first, const QDate& last, const QDate& initial, const QDate& today) {
  const QDate wanted = initial.isValid() ? initial : today;
  if (!first.isValid() || !last.isValid()) return wanted;
  return std::clamp(wanted, first, std::max(first, last));
}

OverlayDialog* showDatePicker(QWidget* context, const QDate& first, const QDate& last, const QDate& initial,
                              const QString& helpText, std::function<void(std::optional<QDate>)> done) {
  auto report = std::make_shared<std::function<void(std::optional<QDate>)>>(std::move(done));
  if (!context || !context->window()) {
    if (*report) kit::invokeSafely([&] { (*report)(std::nullopt); }, "date picker");
    return nullptr;
  }
  const QDate lastDay = std::max(first, last);
  const QDate start = clampedInitialDay(first, lastDay, initial, QDate::currentDate());

  auto* body = new DialogBody(helpText);
  CompactRangeCalendar::Options options;
  options.firstDate = first;
  options.lastDate = lastDay;
  options.footer = false;
  options.singleDay = true;
  options.width = OverlayDialog::kMaxWidth - 64;
  auto* calendar = new CompactRangeCalendar(DateRange{start, start}, {}, {}, options, body, QDate::currentDate());
  body->addContent(calendar);
  // The chosen day written out large, where it can also be typed.
  QLineEdit* chosen = calendar->dateField();
  chosen->setObjectName(QStringLiteral("datePickerChosen"));
  chosen->setFont(kit::fontPx(chosen->font(), 22));
  QPointer<CompactRangeCalendar> calendarGuard(calendar);

  KitButton* cancel = body->addAction(QStringLiteral("İptal"), false);
  KitButton* confirm = body->addAction(QStringLiteral("Tamam"), true);
  auto* dialog = new OverlayDialog(context->window(), body);
  cancel->setOnClick([dialog] { dialog->pop(); });
  const auto pick = [dialog, calendarGuard] {
    // What the field shows is what is picked: a day typed there and not yet taken, or nothing.
    if (calendarGuard && !calendarGuard->acceptTyped()) return;
    const QDate day = calendarGuard ? calendarGuard->start() : QDate();
    if (day.isValid()) dialog->pop(day);
  };
  confirm->setOnClick(pick);
  calendar->setOnDayActivated(pick);
  dialog->setResultHandler([report](const QVariant& result) {
    if (!*report) return;
    std::optional<QDate> day;
    if (result.isValid() && result.toDate().isValid()) day = result.toDate();
    kit::invokeSafely([&] { (*report)(day); }, "date picker");
  });
  dialog->open();
  // The keyboard starts in the date field: a day typed there and Return take it (Tab reaches
  // the days, whose arrows move the day and Enter picks it).
  calendar->focusDateField();
  return dialog;
}

}  // namespace zentrova
