/*
 * Shows a label beside a "Tamam" button and follows the notice: each new text replaces the label,
 * and the strip shows only while the text is not empty. Pressing the button writes an empty string
 * back to the notice, and the subscription then hides the strip.
 */
#include "core/shell/commit_notice_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zentrova::shell {

CommitNoticeBanner::CommitNoticeBanner(state::LivePtr<QString> notice, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)) {
  setObjectName(QStringLiteral("commitNoticeBanner"));
  // Palette roles, read at paint time: the strip follows a change of style.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  label_->setForegroundRole(QPalette::ToolTipText);
  label_->setWordWrap(true);
  auto* ok = new QPushButton(QStringLiteral("Tamam"), this);
  ok->setObjectName(QStringLiteral("commitNoticeOk"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->addWidget(label_, 1);
  row->addWidget(ok, 0, Qt::AlignVCenter);
  // Takes its starting state from the current value, so the strip is right before any change
  // arrives.
  setVisible(notice && !notice->get().isEmpty());
  label_->setText(notice ? notice->get() : QString());
  if (!notice) return;
  // The button keeps only a weak reference, so it does not keep the notice alive, and a click
  // after the notice is gone does nothing.
  std::weak_ptr<state::Live<QString>> weak = notice;
  connect(ok, &QPushButton::clicked, this, [weak] {
    if (auto live = weak.lock()) live->set(QString());
  });
  subscription_ = notice->subscribe([this](const QString& text) {
    label_->setText(text);
    setVisible(!text.isEmpty());
  });
}

QString CommitNoticeBanner::text() const { return label_->text(); }

}  // namespace zentrova::shell
