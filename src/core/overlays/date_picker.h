#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "core/kit/compact_range_calendar.h"

class QWidget;

namespace zentrova {

class OverlayDialog;
class OverlayRoute;

// The day picker of forms (a due date): a dialog over `context`'s window with `helpText`, the
// chosen day written out, a month calendar that offers only the days from `first` to `last`,
// and "İptal" / "Tamam". It opens on `initial` clamped into those days, so a stored date
// outside them never opens it out of bounds. `done` hears the picked day, or none when the
// picker is cancelled (its button, a tap outside, Esc, the shell closing it). Without a
// window nothing opens and `done` hears none at once.
OverlayDialog* showDatePicker(QWidget* context, const QDate& first, const QDate& last, const QDate& initial,
                              const QString& helpText, std::function<void(std::optional<QDate>)> done);

// The day a picker over first..last opens on for `initial` (an invalid initial: today).
QDate clampedInitialDay(const QDate& first, const QDate& last, const QDate& initial, const QDate& today);

// The range picker of FilterDateRangeField on its own: a full-window calendar offering the
// days from 1 January five years before `today` to 1 January of the next year, with `initial`
// preselected (dropped when it lies outside them). `done` hears the range chosen with
// "Kaydet", or none when the picker is closed any other way.
OverlayRoute* showDateRangePicker(QWidget* context, std::optional<DateRange> initial, const QDate& today,
                                  std::function<void(std::optional<DateRange>)> done);

}  // namespace zentrova
