/*
 * Reads an .xlsx workbook held in memory into sheets of sparse rows, or streams one sheet's rows
 * to a callback. At the first breach of XlsxReadLimits or any damage it throws an XlsxError whose
 * reason is text for the user. WorkbookReader opens the Archive, finds the workbook part through
 * the root relationships and lists its sheets, then reads shared texts and styles before any
 * sheet. Sheet parts are inflated through PartDevice and parsed by Xml as they inflate. One
 * inflated-byte total, one text budget and one cell count are shared by every part and sheet of a
 * single read, so the limits hold for the whole file, not per part.
 */
#include "platform/xlsx/xlsx_reader.h"

#include <zip.h>

#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace zentrova::xlsx {

namespace {

// The reasons passed here are user-facing text; the throw unwinds through the readers, whose
// destructors close the part and the archive.
[[noreturn]] void fail(const QString& reason) { throw XlsxError(reason); }

// "32.767": counts in the reasons are written the Turkish way, whatever the process locale.
QString count(qint64 n) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(n); }

// One part of the archive, inflated as it is read: a reader holds a chunk of it at a time.
// Past its own limit or the whole read's it reads no more and keeps the reason.
class PartDevice final : public QIODevice {
 public:
  // total is the archive's running count of inflated bytes, shared by every part opened from it;
  // the device opens at once and unbuffered, so each read reaches readData and is counted as it
  // inflates.
  PartDevice(zip_file_t* file, qint64 limit, qint64& total, qint64 totalLimit)
      : file_(file), limit_(limit), total_(total), totalLimit_(totalLimit) {
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  // The device owns the libzip file handle and closes it when destroyed.
  ~PartDevice() override { zip_fclose(file_); }
  PartDevice(const PartDevice&) = delete;
  PartDevice& operator=(const PartDevice&) = delete;

  bool isSequential() const override { return true; }
  // Why it stopped early; empty while it has not.
  const QString& failure() const { return failure_; }

 protected:
  // Once a failure is kept, every later read returns -1, so nothing is read past a breach. A read
  // that would cross either limit fails whole: with a 100-byte part limit, 60 bytes read and 50
  // more inflated, those 50 are not counted and the reason is kept.
  qint64 readData(char* data, qint64 maxSize) override {
    if (!failure_.isEmpty()) return -1;
    const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(maxSize));
    if (n < 0) {
      failure_ = QStringLiteral("dosya bozuk ya da eksik");
      return -1;
    }
    if (read_ + n > limit_ || total_ + n > totalLimit_) {
      failure_ = QStringLiteral("dosya açıldığında izin verilenden çok büyüyor");
      return -1;
    }
    read_ += n;
    total_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_;
  qint64 limit_;
  qint64 read_ = 0;
  qint64& total_;
  qint64 totalLimit_;
  QString failure_;
};

// The archive, opened over bytes the caller keeps alive.
class Archive {
 public:
  // The archive reads straight from bytes, so the bytes must outlive it; limits is held by
  // reference and must outlive it too. ZIP_CHECKCONS asks libzip to check the archive's
  // consistency on open, and every entry is checked for encryption up front, so an encrypted part
  // fails before any part is read.
  Archive(const QByteArray& bytes, const XlsxReadLimits& limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
      zip_error_fini(&error);
      fail(QStringLiteral("dosya açılamadı"));
    }
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!zip_) {
      // After a failed open the source is still the caller's to free; once opened, the archive
      // owns it and zip_discard frees both.
      zip_source_free(source);
      fail(QStringLiteral("dosya bir Excel (.xlsx) çalışma kitabı değil ya da bozuk"));
    }
    const zip_int64_t entries = zip_get_num_entries(zip_, 0);
    // A negative count is libzip reporting an error.
    if (entries < 0 || entries > limits_.maxEntries)
      fail(QStringLiteral("dosyada çok fazla parça var (en çok %1)").arg(limits_.maxEntries));
    for (zip_int64_t i = 0; i < entries; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0) fail(QStringLiteral("dosya bozuk"));
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        fail(QStringLiteral("şifreli dosyalar desteklenmiyor"));
    }
  }
  ~Archive() {
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    if (zip_) zip_discard(zip_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const XlsxReadLimits& limits() const { return limits_; }
  bool has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }

  // The inflated part as a device read in chunks as it inflates; none when the archive has no
  // such part. The size is counted while inflating, whatever the archive's directory claims.
  std::unique_ptr<PartDevice> open(const QString& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
    if (index < 0) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0) fail(QStringLiteral("dosya bozuk"));
    // A part whose directory gives no compressed size counts as 0 here, so it gets only the 64 KiB
    // floor.
    const qint64 compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : 0;
    // Small parts may compress better than the ratio allows without being a threat.
    const qint64 ratioLimit = std::max<qint64>(compressed * limits_.maxRatio, 64 * 1024);
    zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!file) fail(QStringLiteral("dosyanın bir parçası açılamadı"));
    // The cap is the smaller of maxPartBytes and the ratio limit. With maxRatio 100, 1,000
    // compressed bytes may inflate to 100,000, while 100 compressed bytes get the 64 KiB floor
    // instead of 10,000.
    return std::make_unique<PartDevice>(file, std::min(limits_.maxPartBytes, ratioLimit), total_, limits_.maxTotalBytes);
  }

  // The whole inflated part (for the small ones: relationships, the workbook, styles).
  std::optional<QByteArray> read(const QString& name) const {
    const std::unique_ptr<PartDevice> part = open(name);
    if (!part) return std::nullopt;
    QByteArray out;
    char buffer[64 * 1024];
    for (;;) {
      const qint64 n = part->read(buffer, sizeof buffer);
      // A device failure shows as a negative read; the reason it kept becomes the thrown one.
      if (n < 0) fail(part->failure());
      if (n == 0) break;
      out.append(buffer, static_cast<qsizetype>(n));
    }
    return out;
  }

 private:
  // Held by reference: the caller's limits must outlive the archive.
  const XlsxReadLimits& limits_;
  zip_t* zip_ = nullptr;
  // Mutable so that the const open can hand this counter to every part it opens.
  mutable qint64 total_ = 0;  // inflated so far, over every part
};

// Reads XML with no DTD (so no entity of any kind) and fails on any damage.
class Xml : public QXmlStreamReader {
 public:
  // `cellChars` caps one element's text; `textBudget`, when given, counts every text kept.
  Xml(const QByteArray& data, const XlsxReadLimits& limits, qint64* textBudget = nullptr)
      : QXmlStreamReader(data), limits_(limits), textBudget_(textBudget) {}
  // Over a part read as it inflates: only a chunk of it is held at a time.
  Xml(PartDevice* part, const XlsxReadLimits& limits, qint64* textBudget = nullptr)
      : QXmlStreamReader(part), limits_(limits), textBudget_(textBudget), part_(part) {}

  // Counts `chars` more characters kept; fails past one cell's length or the whole read's.
  void keep(qsizetype chars) {
    // The per-cell check applies to every kept text, but the budget only when the reader was given
    // one. Only sheet readers are given one; shared texts are bounded by SharedStrings instead.
    if (chars > limits_.maxCellChars)
      fail(QStringLiteral("bir hücrede en çok %1 karakter olabilir").arg(count(limits_.maxCellChars)));
    if (textBudget_) {
      *textBudget_ += chars;
      if (*textBudget_ > limits_.maxTextChars) fail(QStringLiteral("dosyadaki metinler izin verilenden çok büyük"));
    }
  }

  // Every token passes through here, so a DTD or entity reference anywhere fails the read. An
  // Invalid token caused by the device stopping reports the device's reason rather than plain XML
  // damage. False comes back only at the document's end.
  bool next() {
    for (;;) {
      const TokenType t = readNext();
      if (t == DTD || t == EntityReference) fail(QStringLiteral("dosya izin verilmeyen bir XML tanımı (DTD) içeriyor"));
      if (t == Invalid) {
        if (part_ && !part_->failure().isEmpty()) fail(part_->failure());
        fail(QStringLiteral("dosyanın XML içeriği bozuk"));
      }
      if (t == EndDocument) return false;
      return true;
    }
  }
  // The text inside the current element, nested elements included; leaves on its end.
  QString elementText() {
    // Starts just inside the current start element, at depth 1, and consumes through its matching
    // end, so the caller's walk resumes after that element.
    QString text;
    int depth = 1;
    while (depth > 0 && next()) {
      if (isStartElement()) {
        ++depth;
      } else if (isEndElement()) {
        --depth;
      } else if (isCharacters()) {
        // The raw text may reach seven times maxCellChars, since each character may arrive as a
        // seven-character escape: with maxCellChars 32,767 that is 229,369 raw characters. The
        // unescaped text is checked again by keep.
        const QStringView chunk = QXmlStreamReader::text();
        // A cell holds at most so many characters (with room for escapes such as "_x000D_").
        if (text.size() + chunk.size() > 7LL * limits_.maxCellChars)
          fail(QStringLiteral("bir hücrede en çok %1 karakter olabilir").arg(count(limits_.maxCellChars)));
        text += chunk;
      }
    }
    return text;
  }
  // The same depth walk as elementText, keeping nothing; it passes over formulas and phonetic runs
  // whole.
  void skipElement() {
    int depth = 1;
    while (depth > 0 && next()) {
      if (isStartElement()) ++depth;
      else if (isEndElement()) --depth;
    }
  }
  QString attr(QLatin1StringView name) const { return attributes().value(name).toString(); }

 private:
  // Held by reference, like the archive's: the limits must outlive the reader.
  const XlsxReadLimits& limits_;
  qint64* textBudget_;
  PartDevice* part_ = nullptr;
};

// "_x000D_" and the like: characters that XML cannot carry as they are.
QString unescapeText(const QString& s) {
  // A seven-character pattern of an underscore, x, four hex digits and an underscore becomes that
  // UTF-16 unit: a_x000D_b gives a, a carriage return, b. When the four characters are not hex,
  // the pattern is copied as it stands. Text without _x is returned untouched.
  if (!s.contains(u"_x")) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // i + 6 < size makes sure the closing underscore can be looked at.
    if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
      bool ok = false;
      const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 6;
        continue;
      }
    }
    out += s.at(i);
  }
  return out;
}

// Text of <si> or <is>: plain <t>, or the <t> of each run; phonetic runs are left out.
QString stringItemText(Xml& xml) {
  // Walks the element from just inside it: every <t> at any depth adds its text, in order, so the
  // runs of rich text join into one string. The unescaped result is what keep counts.
  QString text;
  int depth = 1;
  while (depth > 0 && xml.next()) {
    if (xml.isStartElement()) {
      if (xml.name() == u"t") {
        text += xml.elementText();
      } else if (xml.name() == u"rPh" || xml.name() == u"phoneticPr") {
        xml.skipElement();
      } else {
        // Any other element, such as a run, is entered so that the <t> inside it is found.
        ++depth;
      }
    } else if (xml.isEndElement()) {
      --depth;
    }
  }
  QString out = unescapeText(text);
  xml.keep(out.size());
  return out;
}

// xl/workbook.xml gives xl/; a part at the archive's root gives an empty folder.
QString partDir(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target resolved against the folder of its source part.
QString resolveTarget(const QString& baseDir, const QString& target) {
  // From xl/worksheets/, ../media/a.png gives xl/media/a.png, and /xl/styles.xml is taken from the
  // root as xl/styles.xml. A .. at the root is dropped, so no path climbs above the archive.
  QString path = target.startsWith(u'/') ? target.mid(1) : baseDir + target;
  QStringList out;
  for (const QString& seg : path.split(u'/', Qt::SkipEmptyParts)) {
    if (seg == u".") continue;
    if (seg == u"..") {
      if (!out.isEmpty()) out.removeLast();
      continue;
    }
    out << seg;
  }
  return out.join(u'/');
}

struct Relationship {
  QString type;
  QString target;
};

// A missing relationships part gives none rather than a failure, and callers decide what a missing
// target means. External targets are left out, so every target kept is a path inside the archive.
// When an Id repeats, the later one replaces the earlier.
QHash<QString, Relationship> readRelationships(const Archive& zip, const QString& relsPart, const QString& baseDir) {
  QHash<QString, Relationship> rels;
  const std::optional<QByteArray> data = zip.read(relsPart);
  if (!data) return rels;
  Xml xml(*data, zip.limits());
  while (xml.next()) {
    if (xml.isStartElement() && xml.name() == u"Relationship") {
      if (xml.attr(QLatin1StringView("TargetMode")) == u"External") continue;
      rels.insert(xml.attr(QLatin1StringView("Id")),
                  {xml.attr(QLatin1StringView("Type")), resolveTarget(baseDir, xml.attr(QLatin1StringView("Target")))});
    }
  }
  return rels;
}

// Eight hex digits carry alpha first, so FF336699 is opaque; other lengths are read as RGB with
// full opacity. Text that is not hex, an empty attribute included, gives an invalid QColor,
// meaning no color.
QColor argb(const QString& text) {
  bool ok = false;
  const uint v = text.toUInt(&ok, 16);
  if (!ok) return {};
  if (text.size() == 8) return QColor::fromRgba(v);
  return QColor::fromRgb(v);
}

// Used only when the styles part defines no format code of its own for the id.
bool isBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Drops what cannot name a date part before looking for one: quoted literals, bracketed sections,
// and the character after a backslash, underscore or asterisk. For 0.0"m" only 0.0 remains, so it
// is not a date, while dd.mm.yyyy and [h]:mm are dates. A code that contains general is never a
// date.
bool isDateFormatCode(const QString& code) {
  QString plain;
  bool quoted = false, bracket = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (quoted) {
      if (c == u'"') quoted = false;
      continue;
    }
    if (bracket) {
      if (c == u']') bracket = false;
      continue;
    }
    if (c == u'"') quoted = true;
    else if (c == u'[') bracket = true;
    else if (c == u'\\' || c == u'_' || c == u'*') ++i;
    else plain += c.toLower();
  }
  if (plain.contains(u"general")) return false;
  for (const char16_t ch : {u'd', u'm', u'y', u'h', u's'})
    if (plain.contains(QChar(ch))) return true;
  return false;
}

// One pass over the styles part. section names the container being read, so a font, fill or xf
// counts only inside fonts, fills or cellXfs, and the entries of cellStyleXfs or dxfs are not
// taken for them. Styles come out in cellXfs order, so a cell's s attribute indexes them. An xf
// sees only the fonts and fills read before it; an id out of range leaves that style's defaults.
std::vector<XlsxStyle> readStyles(const QByteArray& data, const XlsxReadLimits& limits) {
  QHash<int, QString> codes;
  struct Font {
    bool bold = false;
    QColor color;
  };
  std::vector<Font> fonts;
  std::vector<QColor> fills;
  std::vector<XlsxStyle> styles;
  Xml xml(data, limits);
  QString section;
  while (xml.next()) {
    if (xml.isStartElement()) {
      const auto name = xml.name();
      if (name == u"numFmts" || name == u"fonts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs" ||
          name == u"dxfs" || name == u"cellStyles") {
        section = name.toString();
      } else if (name == u"numFmt" && section == u"numFmts") {
        codes.insert(xml.attr(QLatin1StringView("numFmtId")).toInt(), xml.attr(QLatin1StringView("formatCode")));
      } else if (name == u"font" && section == u"fonts") {
        fonts.push_back({});
      } else if (name == u"b" && section == u"fonts" && !fonts.empty()) {
        const QString val = xml.attr(QLatin1StringView("val"));
        // A bare <b/> with no val means bold.
        fonts.back().bold = val.isEmpty() || val == u"1" || val == u"true";
      } else if (name == u"color" && section == u"fonts" && !fonts.empty()) {
        fonts.back().color = argb(xml.attr(QLatin1StringView("rgb")));
      } else if (name == u"fill" && section == u"fills") {
        fills.push_back({});
      } else if (name == u"fgColor" && section == u"fills" && !fills.empty()) {
        // A fill is kept as its foreground color alone.
        fills.back() = argb(xml.attr(QLatin1StringView("rgb")));
      } else if (name == u"xf" && section == u"cellXfs") {
        XlsxStyle s;
        s.numFmtId = xml.attr(QLatin1StringView("numFmtId")).toInt();
        s.formatCode = codes.value(s.numFmtId);
        const int font = xml.attr(QLatin1StringView("fontId")).toInt();
        const int fill = xml.attr(QLatin1StringView("fillId")).toInt();
        if (font >= 0 && static_cast<size_t>(font) < fonts.size()) {
          s.bold = fonts[static_cast<size_t>(font)].bold;
          s.fontColor = fonts[static_cast<size_t>(font)].color;
        }
        if (fill >= 0 && static_cast<size_t>(fill) < fills.size()) s.fillColor = fills[static_cast<size_t>(fill)];
        // A code the file defines for an id overrides the built-in meaning of that id.
        s.isDate = codes.contains(s.numFmtId) ? isDateFormatCode(s.formatCode) : isBuiltInDateFormat(s.numFmtId);
        styles.push_back(s);
      }
    } else if (xml.isEndElement()) {
      const auto name = xml.name();
      // Leaving the container ends its section, so elements after it are not taken as its entries.
      if (name.toString() == section) section.clear();
    }
  }
  return styles;
}

// The shared texts, kept compactly: one UTF-8 buffer and where each text ends in it (a million
// short texts cost their bytes and four more each, not a string object each). Bounded in count
// and bytes; a reading past either fails at once.
class SharedStrings {
 public:
  explicit SharedStrings(const XlsxReadLimits& limits) : limits_(limits) {}

  // Both limits are checked before appending, so the buffer never grows past maxSharedStringBytes.
  void add(const QString& text) {
    if (static_cast<qint64>(ends_.size()) >= limits_.maxSharedStrings)
      fail(QStringLiteral("dosyada çok fazla metin var (en çok %1)").arg(count(limits_.maxSharedStrings)));
    const QByteArray utf8 = text.toUtf8();
    if (utf8_.size() + utf8.size() > limits_.maxSharedStringBytes)
      fail(QStringLiteral("dosyadaki metinler izin verilenden çok büyük"));
    utf8_.append(utf8);
    ends_.push_back(static_cast<quint32>(utf8_.size()));
  }
  std::size_t size() const { return ends_.size(); }
  // With ab then çd (three UTF-8 bytes), ends_ holds 2 and 5, and at(1) decodes bytes 2 to 4.
  // There is no range check here: callers check i against size(), as readCell does.
  QString at(std::size_t i) const {
    const quint32 begin = i == 0 ? 0 : ends_[i - 1];
    return QString::fromUtf8(utf8_.constData() + begin, static_cast<qsizetype>(ends_[i] - begin));
  }

 private:
  const XlsxReadLimits& limits_;
  QByteArray utf8_;
  std::vector<quint32> ends_;
};

// Each <si> adds one entry, in order, so the index a cell gives is a position here. There is no
// text budget for this part, because SharedStrings bounds it.
void readSharedStrings(PartDevice* part, const XlsxReadLimits& limits, SharedStrings& strings) {
  Xml xml(part, limits);
  while (xml.next()) {
    if (xml.isStartElement() && xml.name() == u"si") strings.add(stringItemText(xml));
  }
}

// Serial days → wall time; none outside the years 1900…9999.
std::optional<QDateTime> serialToDate(double serial, bool date1904) {
  // Serials that are not finite, negative or past the upper bound give no date.
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) return std::nullopt;
  const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  // The 1900 system counts a 29 February 1900 that never was.
  if (!date1904 && serial < 61) serial += 1;
  // In the 1900 system, serial 1 becomes 2 days after 30 December 1899, which is 1 January 1900,
  // while 61 is left as it is and gives 1 March 1900. The fraction is the time of day: 0.5 is
  // 43,200,000 ms, noon UTC.
  const auto days = static_cast<qint64>(std::floor(serial));
  const auto ms = static_cast<qint64>(std::llround((serial - static_cast<double>(days)) * 86'400'000.0));
  return QDateTime(base.addDays(days), QTime(0, 0), Qt::UTC).addMSecs(ms);
}

// isInteger is set only when the text has no point or exponent and the value stays below 9e15 in
// size, where a double still holds every integer: 42 is one, while 42.0 and 4e1 are not. Blank or
// non-finite text gives none and leaves isInteger as it was.
std::optional<double> parseXmlNumber(const QString& text, bool* isInteger) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  const QString t = text.trimmed();
  *isInteger = !t.contains(u'.') && !t.contains(u'e') && !t.contains(u'E') && std::fabs(v) < 9.0e15;
  return v;
}

// cellCount and textBudget refer to the reader's counters, so they keep running across every sheet
// of one read.
struct SheetContext {
  const SharedStrings& shared;
  const std::vector<XlsxStyle>& styles;
  bool date1904;
  const XlsxReadLimits& limits;
  qint64& cellCount;
  qint64& textBudget;
  QString sheetName;
};

// Consumes the <c> element from just inside it to its end, then picks the cell's kind from t.
// inlineStr, s, str, b, e and d are handled apart, and anything else, an absent t included, is
// read as a number. A cell with no value keeps XlsxCell's defaults apart from its style.
XlsxCell readCell(Xml& xml, const SheetContext& ctx, const QString& type, int style) {
  XlsxCell cell;
  cell.style = style;
  QString value;
  QString inlineText;
  bool hasValue = false, hasInline = false;
  int depth = 1;
  while (depth > 0 && xml.next()) {
    if (xml.isStartElement()) {
      if (xml.name() == u"v") {
        value = xml.elementText();
        hasValue = true;
      } else if (xml.name() == u"is") {
        inlineText = stringItemText(xml);
        hasInline = true;
      } else if (xml.name() == u"f") {
        xml.skipElement();  // never evaluated: the cached value stands
      } else {
        ++depth;
      }
    } else if (xml.isEndElement()) {
      --depth;
    }
  }
  if (type == u"inlineStr") {
    if (hasInline) {
      cell.type = XlsxCell::Type::text;
      cell.text = inlineText;
    }
    return cell;
  }
  if (!hasValue) return cell;
  if (type == u"s") {
    bool ok = false;
    const qint64 index = value.trimmed().toLongLong(&ok);
    // An index past the shared texts fails the read instead of giving an empty cell.
    if (!ok || index < 0 || static_cast<size_t>(index) >= ctx.shared.size())
      fail(QStringLiteral("dosyada olmayan bir metne başvuru var"));
    cell.type = XlsxCell::Type::text;
    cell.text = ctx.shared.at(static_cast<size_t>(index));
  } else if (type == u"str") {
    cell.type = XlsxCell::Type::text;
    cell.text = unescapeText(value);
    xml.keep(cell.text.size());
  } else if (type == u"b") {
    cell.type = XlsxCell::Type::boolean;
    cell.number = value.trimmed() == u"1" || value.trimmed() == u"true" ? 1 : 0;
    cell.text = cell.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
  } else if (type == u"e") {
    cell.type = XlsxCell::Type::error;
    cell.text = value.trimmed();
  } else if (type == u"d") {
    // Tried with milliseconds first, then without; text neither form reads stays a text cell, and
    // either way the trimmed text is kept.
    QDateTime t = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    if (t.isValid()) {
      cell.type = XlsxCell::Type::date;
      cell.date = t;
    } else {
      cell.type = XlsxCell::Type::text;
    }
    cell.text = value.trimmed();
  } else {
    bool isInteger = false;
    const std::optional<double> v = parseXmlNumber(value, &isInteger);
    // The trimmed text is kept for numbers too, so the value as written stays available, and it
    // counts against the budget.
    cell.text = value.trimmed();
    xml.keep(cell.text.size());
    if (!v) {
      // A number the sheet cannot hold stays what it says, so nothing turns it into a value.
      cell.type = XlsxCell::Type::text;
      return cell;
    }
    cell.type = XlsxCell::Type::number;
    cell.number = *v;
    cell.isInteger = isInteger;
    // A number becomes a date only under a date style and only when serialToDate accepts it;
    // otherwise it stays a number. A cell with no s attribute reads as style 0.
    if (style >= 0 && static_cast<size_t>(style) < ctx.styles.size() && ctx.styles[static_cast<size_t>(style)].isDate) {
      if (const auto date = serialToDate(*v, ctx.date1904)) {
        cell.type = XlsxCell::Type::date;
        cell.date = *date;
      }
    }
  }
  return cell;
}

// Hands each row that holds cells to `onRow` as soon as it is read; only that row is held.
void readSheet(PartDevice* part, const SheetContext& ctx, const std::function<void(XlsxRow&&)>& onRow) {
  // rows counts only the rows delivered from this sheet, so maxRows holds per sheet, while the
  // cell count runs over the whole read.
  int rows = 0;
  Xml xml(part, ctx.limits, &ctx.textBudget);
  int lastRow = -1;
  while (xml.next()) {
    if (!xml.isStartElement() || xml.name() != u"row") continue;
    // A row without r follows the previous one. With r, the number is 1-based: r="3" after r="1"
    // gives index 2, and index 1 stays absent. Indexes must rise strictly, so a repeated or
    // earlier row fails.
    int rowIndex = lastRow + 1;
    const QString r = xml.attr(QLatin1StringView("r"));
    if (!r.isEmpty()) {
      bool ok = false;
      const int n = r.toInt(&ok);
      if (!ok || n < 1 || n > 1'048'576) fail(QStringLiteral("geçersiz satır numarası: ") + r.left(20));
      rowIndex = n - 1;
    }
    if (rowIndex <= lastRow) fail(QStringLiteral("satırlar sırasız"));
    lastRow = rowIndex;
    XlsxRow row;
    row.index = rowIndex;
    int lastColumn = -1;
    int depth = 1;
    while (depth > 0 && xml.next()) {
      if (xml.isStartElement()) {
        if (xml.name() == u"c") {
          // Columns follow the same rule: with no r a cell takes the next column, and a given r
          // must name this row and a later column below 16,384.
          int column = lastColumn + 1;
          const QString ref = xml.attr(QLatin1StringView("r"));
          if (!ref.isEmpty()) {
            const auto pos = parseCellReference(ref);
            if (!pos || pos->first != rowIndex) fail(QStringLiteral("geçersiz hücre adresi: ") + ref.left(20));
            column = pos->second;
          }
          if (column <= lastColumn || column >= 16384) fail(QStringLiteral("geçersiz hücre adresi: ") + ref.left(20));
          lastColumn = column;
          const QString type = xml.attr(QLatin1StringView("t"));
          const int style = xml.attr(QLatin1StringView("s")).toInt();
          XlsxCell cell = readCell(xml, ctx, type, style);
          // Every <c> counts, empty ones included, and the count is checked before the row is
          // delivered.
          if (++ctx.cellCount > ctx.limits.maxCells)
            fail(QStringLiteral("“%1” sayfasında çok fazla hücre var").arg(ctx.sheetName.left(40)));
          row.cells.emplace_back(column, std::move(cell));
        } else {
          ++depth;
        }
      } else if (xml.isEndElement()) {
        --depth;
      }
    }
    // A row with no cells is neither delivered nor counted against maxRows.
    if (!row.cells.empty()) {
      if (rows >= ctx.limits.maxRows)
        fail(QStringLiteral("“%1” sayfası çok büyük: bir sayfada en çok %2 satır okunabilir")
                 .arg(ctx.sheetName.left(40), count(ctx.limits.maxRows)));
      ++rows;
      // The row is moved out, so onRow owns it and nothing of it stays held here.
      onRow(std::move(row));
    }
  }
}

}  // namespace

// A binary search on column, which needs cells in rising column order; readSheet keeps them
// strictly rising. A column with no cell gives nullptr.
const XlsxCell* XlsxRow::cell(int column) const {
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const std::pair<int, XlsxCell>& c, int col) { return c.first < col; });
  return it != cells.end() && it->first == column ? &it->second : nullptr;
}

// The first sheet with exactly that name, or nullptr.
const XlsxSheet* XlsxWorkbook::sheet(const QString& name) const {
  for (const XlsxSheet& s : sheets)
    if (s.name == name) return &s;
  return nullptr;
}

const XlsxStyle* XlsxWorkbook::style(int index) const {
  return index >= 0 && static_cast<size_t>(index) < styles.size() ? &styles[static_cast<size_t>(index)] : nullptr;
}

// Letters give a base-26 column counting A as 1, then digits give a 1-based row, and both come
// back 0-based: B3 gives row 2 and column 1, AA10 gives row 9 and column 26. Lowercase letters are
// accepted, and a non-ASCII letter ends the letters. No letters, no digits, row 0, any other
// character, a column past 16,384 or a row past 1,048,576 gives none.
std::optional<std::pair<int, int>> parseCellReference(QStringView ref) {
  qsizetype i = 0;
  qint64 column = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    if (column > 16384) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == ref.size()) return std::nullopt;
  qint64 row = 0;
  for (qsizetype j = i; j < ref.size(); ++j) {
    if (ref[j] < u'0' || ref[j] > u'9') return std::nullopt;
    row = row * 10 + (ref[j].unicode() - u'0');
    if (row > 1'048'576) return std::nullopt;
  }
  if (row < 1) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(row - 1), static_cast<int>(column - 1)};
}

namespace {

// A workbook opened for reading: its sheets (with `onlySheet`, that one, else the first, and no
// other), its styles and its shared texts, read before any sheet; the sheets are read one by one.
class WorkbookReader {
 public:
  struct SheetRef {
    QString name;
    QString part;
  };

  // checked runs inside zip_'s initializer, so an empty or oversized file fails before the archive
  // is opened.
  WorkbookReader(const QByteArray& bytes, const XlsxReadLimits& limits, const std::optional<QString>& onlySheet)
      : zip_(checked(bytes, limits), limits), limits_(limits), shared_(limits) {
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The root relationships may name another workbook part; with no officeDocument relationship
    // the usual path stands, and with several the last one read wins.
    for (const Relationship& rel : readRelationships(zip_, QStringLiteral("_rels/.rels"), QString())) {
      if (rel.type.endsWith(u"/officeDocument")) workbookPart = rel.target;
    }
    const std::optional<QByteArray> workbookXml = zip_.read(workbookPart);
    if (!workbookXml) fail(QStringLiteral("dosya bir Excel (.xlsx) çalışma kitabı değil"));

    const QString baseDir = partDir(workbookPart);
    // For xl/workbook.xml the relationships part is xl/_rels/workbook.xml.rels.
    const QString relsPart = baseDir + QStringLiteral("_rels/") + workbookPart.mid(baseDir.size()) + QStringLiteral(".rels");
    const QHash<QString, Relationship> rels = readRelationships(zip_, relsPart, baseDir);
    {
      Xml xml(*workbookXml, limits);
      while (xml.next()) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"workbookPr") {
          const QString v = xml.attr(QLatin1StringView("date1904"));
          date1904_ = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
          QString id;
          // The relationship id is a namespaced attribute; matching its local name id finds it
          // whatever its prefix.
          for (const QXmlStreamAttribute& a : xml.attributes())
            if (a.name() == u"id") id = a.value().toString();
          const auto rel = rels.constFind(id);
          // A sheet whose id names no relationship fails the whole read.
          if (rel == rels.constEnd()) fail(QStringLiteral("sayfa bulunamadı: ") + xml.attr(QLatin1StringView("name")));
          sheets_.push_back({xml.attr(QLatin1StringView("name")), rel->target});
        }
      }
    }
    if (onlySheet && !sheets_.empty()) {
      // The sheet asked for, else the first one; the others are never inflated.
      const auto wanted =
          std::find_if(sheets_.begin(), sheets_.end(), [&](const SheetRef& r) { return r.name == *onlySheet; });
      const SheetRef keep = wanted != sheets_.end() ? *wanted : sheets_.front();
      sheets_ = {keep};
    }
    // Shared texts and styles are read here, before any sheet, because readCell needs both.
    // Without them, a shared-text index fails and no number is read as a date.
    for (const Relationship& rel : rels) {
      if (rel.type.endsWith(u"/sharedStrings")) {
        if (const auto part = zip_.open(rel.target)) readSharedStrings(part.get(), limits, shared_);
      } else if (rel.type.endsWith(u"/styles")) {
        if (const auto data = zip_.read(rel.target)) styles_ = readStyles(*data, limits);
      }
    }
  }

  const std::vector<SheetRef>& sheets() const { return sheets_; }
  std::vector<XlsxStyle>& styles() { return styles_; }
  bool date1904() const { return date1904_; }

  // The context refers to the reader's shared texts, styles and counters, so the reader must
  // outlive the read, and styles_ must not be moved away until reading ends.
  void readRows(const SheetRef& sheet, const std::function<void(XlsxRow&&)>& onRow) {
    const SheetContext ctx{shared_, styles_, date1904_, limits_, cellCount_, textBudget_, sheet.name};
    const std::unique_ptr<PartDevice> part = zip_.open(sheet.part);
    if (!part) fail(QStringLiteral("sayfa bulunamadı: ") + sheet.name);
    readSheet(part.get(), ctx, onRow);
  }

 private:
  // The limit in the reason is shown in whole MB, rounded down.
  static const QByteArray& checked(const QByteArray& bytes, const XlsxReadLimits& limits) {
    if (bytes.isEmpty()) fail(QStringLiteral("dosya boş"));
    if (bytes.size() > limits.maxFileBytes)
      fail(QStringLiteral("dosya çok büyük (en çok %1 MB)").arg(limits.maxFileBytes / (1024 * 1024)));
    return bytes;
  }

  Archive zip_;
  const XlsxReadLimits& limits_;
  std::vector<SheetRef> sheets_;
  std::vector<XlsxStyle> styles_;
  bool date1904_ = false;
  SharedStrings shared_;
  qint64 textBudget_ = 0;
  qint64 cellCount_ = 0;
};

}  // namespace

// Holds every row of each kept sheet in memory at once; for one sheet at a time, readXlsxRows
// streams instead.
XlsxWorkbook readXlsx(const QByteArray& bytes, const XlsxReadLimits& limits, const std::optional<QString>& onlySheet) {
  WorkbookReader reader(bytes, limits, onlySheet);
  XlsxWorkbook book;
  book.date1904 = reader.date1904();
  for (const WorkbookReader::SheetRef& ref : reader.sheets()) {
    XlsxSheet sheet{ref.name, {}};
    reader.readRows(ref, [&](XlsxRow&& row) { sheet.rows.push_back(std::move(row)); });
    book.sheets.push_back(std::move(sheet));
  }
  // Styles are moved out only after every sheet is read, since readRows reads them through the
  // reader.
  book.styles = std::move(reader.styles());
  return book;
}

// Streams the named sheet's rows, or the first sheet's when none has that name, holding one row at
// a time. A workbook with no sheets delivers nothing.
void readXlsxRows(const QByteArray& bytes, const QString& sheet, const std::function<void(XlsxRow&&)>& onRow,
                  const XlsxReadLimits& limits) {
  WorkbookReader reader(bytes, limits, sheet);
  if (!reader.sheets().empty()) reader.readRows(reader.sheets().front(), onRow);
}

}  // namespace zentrova::xlsx
