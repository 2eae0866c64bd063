/*
 * Builds and reads zip archives in memory for tests, and puts together the part list of a minimal
 * spreadsheet workbook. workbookParts returns name/content pairs. buildZip packs those pairs
 * through a temporary file with libzip, and zipEntry reads one named part back out of the bytes.
 * On any libzip failure, buildZip and zipEntry return an empty QByteArray instead of throwing, so
 * an empty result means either a failure or an empty part.
 */
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace zentrova::testing {

// A zip archive built from literal parts with libzip, returned as bytes.
inline QByteArray buildZip(const std::vector<std::pair<QString, QByteArray>>& parts) {
  // The temporary directory deletes itself and the archive when buildZip returns, which happens
  // only after the bytes have been read back.
  QTemporaryDir dir;
  // encodeName gives the file system's 8-bit form of the path, which zip_open takes as a C string.
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("f.zip")));
  int error = 0;
  // ZIP_TRUNCATE makes a fresh archive even if a file of that name exists; `error` receives
  // libzip's code.
  zip_t* zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return {};
  // libzip reads the buffers at close: the copies live until then.
  std::vector<std::unique_ptr<QByteArray>> keep;
  for (const auto& [name, data] : parts) {
    // Each copy sits behind its own unique_ptr, so the buffer handed to libzip stays where it is
    // while `keep` grows.
    keep.push_back(std::make_unique<QByteArray>(data));
    // The final 0 tells libzip not to free the buffer, because `keep` owns it.
    zip_source_t* src = zip_source_buffer(zip, keep.back()->constData(), static_cast<zip_uint64_t>(keep.back()->size()), 0);
    // ZIP_FL_OVERWRITE lets a repeated name replace the earlier part instead of failing, and the
    // name is passed as UTF-8 and flagged as such.
    zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  }
  // The archive is only written in zip_close; if that fails, the handle is still open and
  // zip_discard releases it without writing.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return {};
  }
  // decodeName reverses the encoding used for zip_open, so this opens the same file.
  QFile f(QFile::decodeName(path));
  // An unreadable file gives empty bytes, like the other failures.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The part `name` of the zip archive `bytes`, or nothing when it has none.
inline QByteArray zipEntry(const QByteArray& bytes, const char* name) {
  // The error struct serves only the two open calls and is finalized before their result is
  // checked.
  zip_error_t error;
  zip_error_init(&error);
  // The source reads `bytes` in place (freep 0), so `bytes` must outlive the archive handle, which
  // it does inside this function.
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!zip) {
    // If opening failed, the source is still owned here and must be freed; once
    // zip_open_from_source succeeds, the archive owns it.
    if (source) zip_source_free(source);
    return {};
  }
  QByteArray out;
  // A name the archive lacks makes zip_fopen return null, which leaves `out` empty.
  if (zip_file_t* file = zip_fopen(zip, name, 0)) {
    char buffer[16 * 1024];
    // zip_fread returns the count read, 0 at the end and -1 on error; either of the last two stops
    // the loop, keeping whatever was read before.
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<qsizetype>(n));
    zip_fclose(file);
  }
  // zip_discard closes the read-only archive without writing and takes the source with it.
  zip_discard(zip);
  return out;
}

// The parts of a minimal workbook with one sheet named `sheetName`, whose sheet XML is
// `sheetXml`, optional shared strings and styles.
inline std::vector<std::pair<QString, QByteArray>> workbookParts(const QByteArray& sheetXml,
                                                                 const QByteArray& sharedStrings = {},
                                                                 const QByteArray& styles = {},
                                                                 const QString& sheetName = QStringLiteral("Sayfa1"),
                                                                 bool date1904 = false) {
  // rId1 always points at the one sheet; rId2 and rId3 are added only for the optional parts that
  // are present, so every relationship has its target part.
  QByteArray rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>";
  if (!sharedStrings.isEmpty())
    rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  if (!styles.isEmpty())
    rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
  rels += "</Relationships>";
  // workbookPr with date1904 appears only when the flag is set, and the sheet name is inserted as
  // UTF-8.
  const QByteArray workbook =
      "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
      QByteArray(date1904 ? "<workbookPr date1904=\"1\"/>" : "") + "<sheets><sheet name=\"" + sheetName.toUtf8() +
      "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  // These are the four parts every workbook gets: the package relationships pointing at
  // xl/workbook.xml, the workbook, its relationships, and the sheet, with `sheetXml` placed inside
  // sheetData.
  std::vector<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("_rels/.rels"),
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {QStringLiteral("xl/workbook.xml"), workbook},
      {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
      {QStringLiteral("xl/worksheets/sheet1.xml"),
       "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetXml + "</sheetData></worksheet>"},
  };
  // Optional parts are appended only when their content is non-empty, matching the relationship
  // entries above, so an empty argument means the part is absent.
  if (!sharedStrings.isEmpty())
    parts.push_back({QStringLiteral("xl/sharedStrings.xml"),
                     "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                         sharedStrings + "</sst>"});
  if (!styles.isEmpty())
    parts.push_back({QStringLiteral("xl/styles.xml"),
                     "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                         styles + "</styleSheet>"});
  return parts;
}

}  // namespace zentrova::testing
