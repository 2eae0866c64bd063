#pragma once

#include <QPlainTextEdit>

namespace zentrova {

// A text field of a few lines (a note, an address): as tall as `lines` lines of its own font
// inside the frame and padding the style gives it, so a second line typed after a Return shows
// under the first instead of scrolling it away. A height fixed at construction read the frame
// of the style before the style sheet's padding applied, and held one line. With a larger
// `maxLines` the field grows with its text up to that many lines, then scrolls.
class TextArea : public QPlainTextEdit {
 public:
  explicit TextArea(int lines, QWidget* parent = nullptr);
  TextArea(const QString& text, int lines, QWidget* parent = nullptr);

  void setMaxLines(int lines);
  int lines() const { return lines_; }
  // The height that shows `lines` lines of the font whole inside the frame and padding in force.
  int heightFor(int lines) const;

 protected:
  bool event(QEvent* event) override;

 private:
  void fit();

  int lines_;
  int maxLines_;
};

}  // namespace zentrova
