#pragma once

#include <QByteArray>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

namespace zentrova::testing {

// Reads a PDF back with poppler's tools, as a reader would see it.
class PdfText {
 public:
  explicit PdfText(const QByteArray& pdf) {
    file_.setFileTemplate(QStringLiteral("zentrova-XXXXXX.pdf"));
    if (file_.open()) {
      file_.write(pdf);
      file_.flush();
    }
  }

  // The text of one page (from 1), or of all with 0; `layout` keeps the columns' places.
  QString text(int page = 0, bool layout = false) const {
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << file_.fileName() << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
  }
  int pageCount() const {
    const QString info = run(QStringLiteral("pdfinfo"), {file_.fileName()});
    for (const QString& line : info.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
  }
  QString info() const { return run(QStringLiteral("pdfinfo"), {file_.fileName()}); }
  QString fonts() const { return run(QStringLiteral("pdffonts"), {file_.fileName()}); }
  int imageCount() const {
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file_.fileName()})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return static_cast<int>(lines.size()) - 2;  // two header lines
  }
  QString fileName() const { return file_.fileName(); }
  // One page (from 1) as pixels at `dpi`; at 72 a pixel is a point.
  QImage pageImage(int page, int dpi = 72) const {
    const QString prefix = file_.fileName() + QStringLiteral("-page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), file_.fileName(), prefix});
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return image;
  }

 private:
  static QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  QTemporaryFile file_;
};

}  // namespace zentrova::testing
