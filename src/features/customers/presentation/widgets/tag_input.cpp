/*
 * Builds a tag editor made of removable chips for the current tags, a text field with an add
 * button, and one-tap chips for the suggestions not yet present. After construction only setTags
 * changes tags_: addTag and removeTag just pass a new list to onChanged_ and leave the redraw to
 * the owner's setTags call. rebuildChips tears down both chip rows and builds them again from
 * tags_ and suggestions_. Adding refuses a tag whose lowerInvariant form matches an existing one,
 * while removing matches the exact text.
 */
#include "features/customers/presentation/widgets/tag_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/flow_layout.h"
#include "core/kit/icons.h"
#include "core/overlays/typed_work.h"
#include "core/text/text_fold.h"

namespace zentrova {

const QStringList& customerTagSuggestions() {
  static const QStringList kSuggestions{QStringLiteral("VIP"), QStringLiteral("Toptancı"), QStringLiteral("Düzenli"),
                                        QStringLiteral("Riskli"), QStringLiteral("İnşaat")};
  return kSuggestions;
}

namespace {

// Both sides go through lowerInvariant, so "riskli" matches an existing "Riskli". An empty list
// always gives false.
bool hasTag(const QStringList& tags, const QString& text) {
  const QString folded = lowerInvariant(text);
  return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return lowerInvariant(t) == folded; });
}

// w must already have a layout, since w->layout() is used without a check. Only the layout items
// are deleted here; the widgets go through deleteLater.
void clearLayout(QWidget* w) {
  while (QLayoutItem* item = w->layout()->takeAt(0)) delete item;
  // Later: the chip being clicked may be among them; detached so nothing finds it meanwhile.
  for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
}

// Gives a pill-shaped button with text and style only; callers add the icon, tooltip and click
// handler.
QToolButton* chip(const QString& text, const QString& objectName, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(objectName);
  b->setText(text);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIconSize(QSize(14, 14));
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QToolButton { font-size: 12px; border: 1px solid palette(mid); border-radius: 12px;"
                                  " padding: 3px 8px; }"));
  return b;
}

}  // namespace

TagInput::TagInput(const QStringList& tags, std::function<void(const QStringList&)> onChanged,
                   const QStringList& suggestions, QWidget* parent)
    : QWidget(parent), tags_(tags), onChanged_(std::move(onChanged)), suggestions_(suggestions) {
  setObjectName(QStringLiteral("tagInput"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("tagChips"));
  new FlowLayout(chips_, 6, 6);
  chips_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(chips_);

  auto* caption = new QLabel(QStringLiteral("Etiket ekle (opsiyonel)"), this);
  col->addWidget(caption);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("tagField"));
  field_->setPlaceholderText(QStringLiteral("Yazıp Enter'a bas"));
  field_->setMinimumHeight(44);
  caption->setBuddy(field_);
  row->addWidget(field_, 1);
  auto* add = new QToolButton(this);
  add->setObjectName(QStringLiteral("addTag"));
  add->setIcon(glyphIcon(Glyph::Add));
  add->setToolTip(QStringLiteral("Ekle"));
  add->setFixedSize(40, 40);
  add->setIconSize(QSize(22, 22));
  add->setAccessibleName(QStringLiteral("Ekle"));
  row->addWidget(add);
  col->addLayout(row);
  // Enter adds the tag; the sheet around must not take it as its own save.
  connect(field_, &QLineEdit::returnPressed, this, [this] { addTag(field_->text()); });
  connect(add, &QToolButton::clicked, this, [this] { addTag(field_->text()); });

  suggestionRow_ = new QWidget(this);
  suggestionRow_->setObjectName(QStringLiteral("tagSuggestions"));
  new FlowLayout(suggestionRow_, 6, 6);
  suggestionRow_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(suggestionRow_);
  // rebuildChips fills both chips_ and suggestionRow_, so it can run only once both exist.
  rebuildChips();
  // Its chips are buttons: what a form around it holds is the tags and the text not yet added.
  setWorkState(this, [this] { return QVariant(QVariantList{tags_, field_->text()}); });
}

void TagInput::setTags(const QStringList& tags) {
  tags_ = tags;
  rebuildChips();
}

QStringList TagInput::shownSuggestions() const {
  QStringList out;
  for (const QString& s : suggestions_)
    if (!hasTag(tags_, s)) out << s;
  return out;
}

// Whitespace-only text returns before the field is cleared. A duplicate still clears the field but
// skips the callback. Example: with tags ["VIP"], " vip " trims to "vip", is not fresh, and only
// clears the field. A fresh tag is appended to a copy of tags_.
void TagInput::addTag(const QString& text) {
  const QString tag = text.trimmed();
  if (tag.isEmpty()) return;
  const bool fresh = !hasTag(tags_, tag);
  field_->clear();
  if (fresh && onChanged_) onChanged_(QStringList(tags_) << tag);
}

// The comparison is exact and case-sensitive, and every equal entry is dropped. onChanged_ fires
// even when nothing matched, with a copy equal to tags_.
void TagInput::removeTag(const QString& tag) {
  QStringList rest;
  for (const QString& t : tags_)
    if (t != tag) rest << t;
  if (onChanged_) onChanged_(rest);
}

// Suggestion chips call addTag, so the duplicate check applies to them too. hasTag in
// shownSuggestions already hides suggestions present in any case.
void TagInput::rebuildChips() {
  clearLayout(chips_);
  for (const QString& t : tags_) {
    auto* c = chip(t, QStringLiteral("tag:") + t, chips_);
    c->setIcon(glyphIcon(Glyph::Close, QColor(0x75, 0x75, 0x75)));
    c->setLayoutDirection(Qt::RightToLeft);  // the delete mark after the text
    c->setToolTip(QStringLiteral("Kaldır"));
    connect(c, &QToolButton::clicked, this, [this, t] { removeTag(t); });
    chips_->layout()->addWidget(c);
  }
  // An empty row is hidden so its layout spacing takes no room; updateGeometry then lets the
  // parent resize to the new chip count.
  chips_->setVisible(!tags_.isEmpty());
  clearLayout(suggestionRow_);
  const QStringList shown = shownSuggestions();
  for (const QString& s : shown) {
    auto* c = chip(s, QStringLiteral("suggestion:") + s, suggestionRow_);
    c->setIcon(glyphIcon(Glyph::Add));
    connect(c, &QToolButton::clicked, this, [this, s] { addTag(s); });
    suggestionRow_->layout()->addWidget(c);
  }
  suggestionRow_->setVisible(!shown.isEmpty());
  updateGeometry();
}

}  // namespace zentrova
