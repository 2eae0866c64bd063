#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zentrova {

// The top bar of the feedback pages: a back button, the title and the given actions. Back
// leaves the detail pane or the pushed page, whichever shows the page.
QWidget* makeFeedbackPageBar(QWidget* page, const QString& title, const QList<QWidget*>& actions = {});

}  // namespace zentrova
