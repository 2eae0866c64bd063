// The form documents are cached in: every value survives it, single fields read without
// decoding the rest, and a document decoded by two threads at once is decoded once for both.
#include <algorithm>
#include <bit>
#include <limits>
#include <thread>

#include "docstore_fixture.h"
#include "platform/docstore/codec.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore::testing {
namespace {

std::vector<MapValue> samples() {
  MapValue line{{"productId", "p1"}, {"quantity", 2.5}, {"unit", "adet"}};
  return {
      MapValue{},
      MapValue{{"n", 1}},
      MapValue{{"a", Value()}, {"b", true}, {"c", false}, {"d", std::int64_t{-7}}, {"e", 1.5},
               {"f", Timestamp{kStartMicros}}, {"g", "şçğüöı €"}, {"h", QByteArray("\0\1\2", 3)},
               {"i", ArrayValue{}}, {"j", MapValue{}}, {"k", ArrayValue{1, "x", ArrayValue{2}, MapValue{{"z", 1}}}},
               {"items", ArrayValue{line, line, MapValue{{"productId", "p2"}}}},
               {"m", MapValue{{"deep", MapValue{{"er", MapValue{{"x", 1}}}}}, {"y", "long text that is not interned at all"}}},
               {QStringLiteral("ünlü alan"), 3}, {"\xF0\x9F\x98\x80", "emoji key"}},
  };
}

TEST(CompactFormTest, EveryValueSurvivesAndFieldsReadAlone) {
  for (const MapValue& m : samples()) {
    SCOPED_TRACE(dump(Value(m)));
    const QByteArray stored = encodeDocument(m);
    // The first sighting may keep its texts inline; later ones name the same texts alike.
    const QByteArray first = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    const QByteArray fromFile = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    const QByteArray written = compactEncode(m);
    EXPECT_EQ(fromFile, written) << "one form whichever way the document came";
    EXPECT_EQ(dump(Value(compactDecode(first))), dump(Value(m)));
    EXPECT_EQ(dump(Value(compactDecode(fromFile))), dump(Value(m)));
    for (const auto& [key, value] : m) {
      Value out;
      ASSERT_TRUE(compactField(fromFile, key, out)) << key.toStdString();
      EXPECT_EQ(dump(out), dump(value)) << key.toStdString();
    }
    Value out;
    EXPECT_FALSE(compactField(fromFile, QStringLiteral("absent"), out));
    EXPECT_FALSE(compactField(fromFile, QStringLiteral("aa"), out));
  }
}

// Whole and cent-exact numbers are kept in fewer bytes; every number reads back with its type
// and its very bits, through every reader, and the fields after it are still found.
TEST(CompactFormTest, NumbersKeepTheirTypeAndBitsInFewerBytes) {
  struct Case {
    Value value;
    bool shorter;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases{
      {Value(std::int64_t{0}), true},       {Value(std::int64_t{-1}), true},
      {Value(std::int64_t{1} << 47), true}, {Value(-(std::int64_t{1} << 48)), true},
      {Value(std::int64_t{1} << 48), false}, {Value(std::numeric_limits<std::int64_t>::max()), false},
      {Value(std::numeric_limits<std::int64_t>::min()), false},
      {Value(0.0), true},    {Value(-0.0), false}, {Value(20.0), true},   {Value(12.5), true},
      {Value(99.99), true},  {Value(-149.9), true}, {Value(0.25), true},  {Value(2.675), false},
      {Value(0.1 + 0.2), false}, {Value(1.0 / 3.0), false}, {Value(0.125), false}, {Value(1e300), false},
      {Value(5e-324), false}, {Value(nan), false}, {Value(inf), false},  {Value(-inf), false},
      {Value(2814749767106.55), true}, {Value(1e15), false},
  };
  const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  const auto sizeWith = [](const Value& v) {
    return compactEncode(MapValue{{"a", v}, {"t", true}}).size();
  };
  const qsizetype nullSize = sizeWith(Value());
  for (const Case& c : cases) {
    SCOPED_TRACE(dump(c.value) + (c.value.isDouble() ? " bits " + std::to_string(bits(c.value.toDouble())) : ""));
    const MapValue m{{"a", c.value}, {"t", true}};
    const QByteArray stored = encodeDocument(m);
    const QByteArray fromFile = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    EXPECT_EQ(fromFile, compactEncode(m)) << "one form whichever way the number came";
    const qsizetype extra = fromFile.size() - nullSize;  // beyond a one-byte null
    if (c.shorter) {
      EXPECT_LT(extra, 8);
    } else {
      EXPECT_EQ(extra, 8);
    }

    const MapValue decoded = compactDecode(fromFile);
    const CompactMap fields(fromFile);
    const CompactValue inPlace = fields.find(QStringLiteral("a"));
    Value field;
    ASSERT_TRUE(compactField(fromFile, QStringLiteral("a"), field));
    for (const Value& read : {decoded.value(QStringLiteral("a")), inPlace.decode(), field}) {
      ASSERT_EQ(read.type(), c.value.type());
      if (c.value.isDouble()) {
        EXPECT_EQ(bits(read.toDouble()), bits(c.value.toDouble()));
      } else {
        EXPECT_EQ(read.toInteger(), c.value.toInteger());
      }
    }
    EXPECT_EQ(inPlace.type(), c.value.type());
    if (c.value.isDouble()) {
      EXPECT_EQ(bits(inPlace.toDouble()), bits(c.value.toDouble()));
    } else {
      EXPECT_EQ(inPlace.toInteger(), c.value.toInteger());
      EXPECT_EQ(inPlace.toDouble(), static_cast<double>(c.value.toInteger()));
    }
    EXPECT_TRUE(fields.find(QStringLiteral("t")).toBool());
    EXPECT_TRUE(compactField(fromFile, QStringLiteral("t"), field));
    EXPECT_TRUE(field.toBool());

    // In an array, each element is stepped over to reach the next.
    const MapValue inArray{{"a", ArrayValue{c.value, c.value, true}}};
    const QByteArray arrayStored = encodeDocument(inArray);
    const QByteArray arrayCompact = compactFromStored(arrayStored.constData(), static_cast<std::size_t>(arrayStored.size()));
    EXPECT_EQ(arrayCompact, compactEncode(inArray));
    CompactArrayReader elements(CompactMap(arrayCompact).find(QStringLiteral("a")));
    ASSERT_EQ(elements.size(), 3u);
    (void)elements.next();
    EXPECT_EQ(elements.next().type(), c.value.type());
    EXPECT_TRUE(elements.next().toBool());
  }
}

// Every value read in place, and every element of arrays and maps inside, equals its decoded
// form; names not in the map read as missing, a stored null as null.
void expectSameInPlace(const CompactMap& fields, const MapValue& m) {
  for (const auto& [key, value] : m) {
    SCOPED_TRACE(key.toStdString());
    const CompactValue v = fields.find(key);
    ASSERT_FALSE(v.isMissing());
    EXPECT_EQ(v.type(), value.type());
    EXPECT_EQ(dump(v.decode()), dump(value));
    switch (value.type()) {
      case Value::Type::Boolean: EXPECT_EQ(v.toBool(), value.toBool()); break;
      case Value::Type::Integer: EXPECT_EQ(v.toInteger(), value.toInteger()); [[fallthrough]];
      case Value::Type::Double: EXPECT_EQ(v.toDouble(), value.toDouble()); break;
      case Value::Type::Timestamp: EXPECT_EQ(v.toTimestamp(), value.toTimestamp()); break;
      case Value::Type::String: EXPECT_EQ(v.toString(), value.toString()); break;
      case Value::Type::Map: expectSameInPlace(v.toMap(), value.toMap()); break;
      case Value::Type::Array: {
        CompactArrayReader elements(v);
        ASSERT_EQ(elements.size(), value.toArray().size());
        for (const Value& e : value.toArray()) {
          const CompactValue read = elements.next();
          EXPECT_EQ(dump(read.decode()), dump(e));
          if (e.isMap()) expectSameInPlace(read.toMap(), e.toMap());
        }
        EXPECT_TRUE(elements.atEnd());
        break;
      }
      default: break;
    }
  }
  for (const char* absent : {"absent", "aa", "", "zzzz"}) EXPECT_TRUE(fields.find(QString::fromUtf8(absent)).isMissing());
}

// The stored form spells a text as its UTF-8 bytes whatever it holds; one written by hand
// (ASCII, two- and three-byte characters) reads back the same as one the toolkit converts
// (characters beyond the basic plane, a lone surrogate).
TEST(CompactFormTest, StoredTextsAreTheirUtf8Bytes) {
  const QString texts[] = {QString(),
                           QStringLiteral("adet"),
                           QStringLiteral("Şükrü Çağlayan ığdır"),
                           QStringLiteral("€ 100 · 中文"),
                           QStringLiteral("😀 ve ş"),
                           QString(QChar(0xD800)) + QStringLiteral("x"),
                           QStringLiteral("ş") + QChar(0xDC00),
                           QStringLiteral("sonu ") + QChar(0xD83D),
                           QString(200, QChar(u'ğ'))};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // A field name must be valid UTF-16; a value need not be.
    const MapValue m{{"t", text}, {text.isEmpty() || !text.isValidUtf16() ? QStringLiteral("k") : text, 1}};
    const QByteArray stored = encodeDocument(m);
    EXPECT_TRUE(stored.contains(text.toUtf8()));
    const MapValue back = decodeDocument(stored.constData(), static_cast<std::size_t>(stored.size()));
    EXPECT_EQ(back.value(QStringLiteral("t")).toString().toUtf8(), text.toUtf8());
    EXPECT_EQ(back.size(), m.size());
  }
}

// A field name that is not UTF-8 makes its document unreadable on both ways of reading it,
// at the top and nested, every time: read leniently, two such names would read as one. A
// text value is read leniently.
TEST(CompactFormTest, FieldNamesThatAreNotUtf8DoNotRead) {
  struct Case {
    const char* what;
    std::vector<QByteArray> names;  // in increasing byte order
    bool reads;
  };
  const Case cases[] = {
      {"ASCII", {"a", "b"}, true},
      {"two names past UTF-8", {"\xfe", "\xff"}, false},
      {"one such name", {"a", "\xff"}, false},
      {"two-byte and four-byte characters", {"\xc3\xa7", "\xf0\x9f\x98\x80"}, true},
      {"a character cut short", {"\xc3"}, false},
      {"a lone continuation byte", {"\x80"}, false},
      {"an overlong NUL", {"\xc0\x80"}, false},
      {"an overlong slash", {"\xe0\x80\xaf"}, false},
      {"a surrogate", {"\xed\xa0\x80"}, false},
      {"a noncharacter", {"\xef\xbf\xbe"}, true},
      {"the last code point", {"\xf4\x8f\xbf\xbf"}, true},
      {"past the last code point", {"\xf4\x90\x80\x80"}, false},
      {"a five-byte form", {"\xf8\x88\x80\x80\x80"}, false},
      {"NUL beside a letter", {QByteArray("a\0\xc3\xa7", 4)}, true},
  };
  const auto mapOf = [](const std::vector<QByteArray>& names) {
    QByteArray body(1, char(names.size()));
    for (const QByteArray& name : names) body += char(name.size()) + name + '\0';  // each a null
    return body;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray top = '\x01' + mapOf(c.names);
    const QByteArray nested = QByteArray("\x01\x01\x01m\x09", 5) + mapOf(c.names);
    for (const QByteArray& stored : {top, nested})
      for (int round = 0; round < 2; ++round) {
        const auto size = static_cast<std::size_t>(stored.size());
        EXPECT_EQ(errorCode([&] { (void)decodeDocument(stored.constData(), size); }), c.reads ? "<none>" : "data-loss");
        EXPECT_EQ(errorCode([&] { (void)compactFromStored(stored.constData(), size); }), c.reads ? "<none>" : "data-loss");
      }
  }
  const QByteArray text("\x01\x01\x01t\x06\x02\xfe\xff", 8);
  EXPECT_EQ(decodeDocument(text.constData(), static_cast<std::size_t>(text.size())).value("t").toString(),
            QStringLiteral("\uFFFD\uFFFD"));
}

TEST(CompactFormTest, FieldsReadInPlaceEqualTheDecodedOnes) {
  for (const MapValue& m : samples()) {
    SCOPED_TRACE(dump(Value(m)));
    const QByteArray stored = encodeDocument(m);
    const QByteArray form = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    expectSameInPlace(CompactMap(form), m);
    // Asked again, in another order, the same map answers the same (its positions are kept).
    const CompactMap again(form);
    for (std::size_t i = m.size(); i-- > 0;) EXPECT_EQ(dump(again.find(m.key(i)).decode()), dump(m.valueAt(i)));
  }
  EXPECT_TRUE(CompactMap().find(QStringLiteral("a")).isMissing());
  EXPECT_TRUE(CompactMap(QByteArray()).find(QStringLiteral("a")).isMissing());
}

TEST(CompactFormTest, AFieldNameIsOneTextOnEveryThread) {
  // Records mapped on several threads find their fields by the name's address.
  const QString here = internFieldName(QStringLiteral("gösterge"));
  QString there;
  std::thread([&] { there = internFieldName(QString::fromUtf8("gösterge")); }).join();
  EXPECT_EQ(here.constData(), there.constData());
}

TEST(CompactFormTest, AShortTextIsOneCopyOnEveryThread) {
  // Records mapped on several threads share each short text without a reference count to
  // bounce between them; changing a copy leaves the shared one as it was.
  const QString longText = QStringLiteral("bir açıklama ki paylaşılmayacak kadar uzun");
  const QByteArray stored = encodeDocument(MapValue{{"unit", "şişe"}, {"note", longText}});
  (void)compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));  // seen once
  const QByteArray form = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
  QString here = CompactMap(form).find("unit").toString();
  QString there;
  std::thread([&] { there = CompactMap(form).find("unit").toString(); }).join();
  EXPECT_EQ(here, QStringLiteral("şişe"));
  EXPECT_EQ(here.constData(), there.constData());
  EXPECT_EQ(compactDecode(form).value("unit").toString().constData(), here.constData());
  here += QStringLiteral("ler");
  EXPECT_EQ(CompactMap(form).find("unit").toString(), QStringLiteral("şişe"));
  EXPECT_EQ(CompactMap(form).find("unit").utf8(), "şişe");
  EXPECT_EQ(CompactMap(form).find("note").toString(), longText);
}

TEST(CompactFormTest, AShortTextMetOnAnotherThreadFindsItsNumberWhateverItsLetters) {
  // The table compares a text met again with its UTF-16: every width of UTF-8 must match, and
  // a thread that has not met the text yet asks the table, not its own recent ones.
  for (const QString& text : {QStringLiteral("adet"), QStringLiteral("şişe"), QStringLiteral("ığüşöçİĞÜŞÖÇ"),
                              QStringLiteral("€ 5,00"), QString::fromUtf8("\xF0\x9F\x98\x80 x"),
                              QStringLiteral("123456789012345678901234"), QString()}) {
    SCOPED_TRACE(text.toStdString());
    const QByteArray stored = encodeDocument(MapValue{{"t", text}});
    auto formOf = [&] { return compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size())); };
    (void)formOf();  // seen once: numbered from the next sighting on
    const QByteArray here = formOf();
    QByteArray there;
    std::thread([&] { there = formOf(); }).join();
    EXPECT_EQ(here, there) << "one number for one text";
    EXPECT_EQ(CompactMap(there).find("t").toString(), text);
    EXPECT_EQ(CompactMap(there).find("t").utf8(), text.toStdString());
  }
}

TEST(CompactFormTest, ATextSeenInOneDocumentStaysInItAndASecondSightingSharesIt) {
  // Most short texts are one document's own (a phone, a sale's number): the table keeps a copy
  // only of a text met in a second document, made either way. Reading a document, however
  // often, is no sighting; once numbered, the text read from the first document is the shared
  // copy too.
  const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
  struct Case {
    const char* what;
    QString text;
    bool written;  // the second sighting a written document's rather than a read one's
  };
  const Case cases[] = {
      {"short, read twice", "0532" + tag, false},
      {"short, then written", QStringLiteral("ş-") + tag, true},
      {"long, read twice", QStringLiteral("Açıklaması yeterince uzun bir ürün ") + tag, false},
      {"long, then written", QStringLiteral("Başka bir uzun ürün adı, yalnızca ") + tag, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MapValue m{{"t", c.text}, {"n", 1}};
    const QByteArray stored = encodeDocument(m);
    const QByteArray utf8 = c.text.toUtf8();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(decodeDocument(stored.constData(), static_cast<std::size_t>(stored.size())).value("t").toString(), c.text);
      Value out;
      ASSERT_TRUE(storedField(stored.constData(), static_cast<std::size_t>(stored.size()), "t", out));
    }
    const QByteArray first = compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    EXPECT_TRUE(first.contains(utf8)) << "seen once: kept in the document";
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CompactMap(first).find("t").toString(), c.text);
      EXPECT_EQ(compactDecode(first).value("t").toString(), c.text);
      Value out;
      ASSERT_TRUE(compactField(first, "t", out));
      EXPECT_EQ(out.toString(), c.text);
    }
    const QString once = CompactMap(first).find("t").toString();
    EXPECT_NE(CompactMap(first).find("t").toString().constData(), once.constData()) << "reading numbers nothing";
    const QByteArray second = c.written ? compactEncode(m)
                                        : compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
    EXPECT_FALSE(second.contains(utf8)) << "a second sighting: named by its number";
    EXPECT_LT(second.size(), first.size());
    const QString shared = CompactMap(second).find("t").toString();
    EXPECT_EQ(shared, c.text);
    EXPECT_EQ(CompactMap(first).find("t").toString().constData(), shared.constData());
    EXPECT_EQ(compactDecode(first).value("t").toString().constData(), shared.constData());
    EXPECT_EQ(CompactMap(second).find("t").utf8(), c.text.toStdString());
    EXPECT_EQ(CompactMap(first).find("t").utf8(), c.text.toStdString());
  }
}

TEST(CompactFormTest, ARepeatedLongTextIsOneCopyAndEveryTextReadsAsWritten) {
  // A product's name on thousands of sale lines, read on several threads, is one copy; the
  // many other texts met meanwhile (more than any thread keeps in front, and colliding there)
  // still read back each as written, and changing a copy leaves the others alone.
  const QString name = QStringLiteral("Organik Zeytinyağı Sızma 1 Litre Cam Şişe");
  auto formOf = [](const MapValue& m) {
    const QByteArray stored = encodeDocument(m);
    return compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size()));
  };
  const QByteArray first = formOf(MapValue{{"productName", name}, {"n", 1}});
  const QByteArray second = formOf(MapValue{{"productName", name}, {"n", 2}});
  QString here = CompactMap(first).find("productName").toString();
  QString there;
  std::thread([&] { there = CompactMap(second).find("productName").toString(); }).join();
  EXPECT_EQ(here, name);
  EXPECT_EQ(here.constData(), there.constData());
  EXPECT_EQ(compactDecode(second).value("productName").toString().constData(), here.constData());

  std::vector<QString> texts;
  for (int i = 0; i < 5000; ++i)
    texts.push_back(QStringLiteral("Ürün adı yeterince uzun bir metin no %1 ğüşiöç").arg(i * 7919));
  texts.push_back(QString(97, QChar(u'a')));   // past the length kept shared
  texts.push_back(QString(25, QChar(u'b')));   // just past the short texts
  texts.push_back(QString(96, QChar(u'c')));
  for (int round = 0; round < 2; ++round)
    for (const QString& text : texts) {
      const QByteArray form = formOf(MapValue{{"t", text}});
      ASSERT_EQ(CompactMap(form).find("t").toString(), text);
      ASSERT_EQ(compactDecode(form).value("t").toString(), text);
    }
  here += QStringLiteral(" (iade)");
  EXPECT_EQ(CompactMap(first).find("productName").toString(), name);
  EXPECT_EQ(there, name);
}

TEST(CompactFormTest, TextsBeyondTheTextTableStayInline) {
  // Every text below is in two documents: the table of texts fills, and the texts after that
  // are kept in the documents. Both kinds read back alike, whichever way the document came.
  std::vector<QByteArray> forms;
  constexpr int kTexts = 270'000;
  for (int i = 0; i < kTexts; ++i) {
    (void)compactEncode(MapValue{{"t", "m" + QString::number(i)}});
    forms.push_back(compactEncode(MapValue{{"t", "m" + QString::number(i)}}));
  }
  for (int i : {0, 1, 250'000, kTexts - 1}) {
    SCOPED_TRACE(i);
    const QString text = "m" + QString::number(i);
    const QByteArray stored = encodeDocument(MapValue{{"t", text}});
    EXPECT_EQ(compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size())), forms[static_cast<std::size_t>(i)]);
    EXPECT_EQ(compactDecode(forms[static_cast<std::size_t>(i)]).value("t").toString(), text);
    const CompactValue v = CompactMap(forms[static_cast<std::size_t>(i)]).find("t");
    EXPECT_EQ(v.type(), Value::Type::String);
    EXPECT_EQ(v.toString(), text);
    EXPECT_EQ(v.utf8(), text.toStdString());
    Value out;
    ASSERT_TRUE(compactField(forms[static_cast<std::size_t>(i)], "t", out));
    EXPECT_EQ(out.toString(), text);
  }
  EXPECT_GT(forms[kTexts - 1].size(), forms[0].size()) << "the last ones keep their text inline";
}

TEST(CompactFormTest, LongTextsAreNumberedUntilTheirTableIsFull) {
  // A text of 25-96 bytes is named by its number in the compact form, so a repeated product
  // name costs a few bytes a line; once the table is full the rest stay inline. Both kinds
  // read back alike, in place, decoded, as bytes and as a single field.
  auto textOf = [](int i) { return QStringLiteral("Uzunca bir ürün adı, numarası %1 olan").arg(i); };
  std::vector<QByteArray> forms;
  constexpr int kTexts = 40'000;  // past the table's bound in every one of its parts
  for (int i = 0; i < kTexts; ++i) {
    (void)compactEncode(MapValue{{"t", textOf(i)}});  // numbered on the second sighting
    forms.push_back(compactEncode(MapValue{{"t", textOf(i)}}));
  }
  const QString late = textOf(kTexts);
  (void)compactEncode(MapValue{{"t", late}});
  const QByteArray lateForm = compactEncode(MapValue{{"t", late}});
  EXPECT_LT(forms[0].size(), late.toUtf8().size()) << "a numbered text";
  EXPECT_GT(lateForm.size(), late.toUtf8().size()) << "inline once the table is full";
  forms.push_back(lateForm);
  for (int i : {0, 1, 20'000, kTexts - 1, kTexts}) {
    SCOPED_TRACE(i);
    const QString text = textOf(i);
    const QByteArray& form = forms[static_cast<std::size_t>(i)];
    const QByteArray stored = encodeDocument(MapValue{{"t", text}});
    EXPECT_EQ(compactFromStored(stored.constData(), static_cast<std::size_t>(stored.size())), form);
    EXPECT_EQ(compactDecode(form).value("t").toString(), text);
    const CompactValue v = CompactMap(form).find("t");
    EXPECT_EQ(v.type(), Value::Type::String);
    EXPECT_EQ(v.toString(), text);
    EXPECT_EQ(v.utf8(), text.toStdString());
    Value out;
    ASSERT_TRUE(compactField(form, "t", out));
    EXPECT_EQ(out.toString(), text);
  }
}

TEST_F(EmbeddedStoreTest, QueriesOnLongTextsMatchAndOrderByTheirText) {
  // Filters compare a numbered text by its bytes and orders by its text, read from the file
  // or just written alike.
  const QStringList names{QStringLiteral("Zeytinyağı Sızma Cam Şişe 1 Litre"), QStringLiteral("Çay Bardağı İnce Belli 6'lı Set"),
                          QStringLiteral("Ayçiçek Yağı Teneke 5 Litre Ekonomik")};
  WriteBatch batch = db->batch();
  for (int i = 0; i < 30; ++i)
    batch.set(db->doc("lines/l" + QString::number(i)), MapValue{{"name", names[i % 3]}, {"i", i}});
  batch.commit();
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile);
    if (fromFile) reopen();
    const QuerySnapshot oil = db->collection("lines").whereEqualTo("name", names[0]).get();
    ASSERT_EQ(oil.size(), 10u);
    for (const DocumentSnapshot& d : oil) EXPECT_EQ(d.getString("name"), names[0]);
    const QuerySnapshot ordered = db->collection("lines").orderBy("name").get();
    ASSERT_EQ(ordered.size(), 30u);
    EXPECT_EQ(ordered[0].getString("name"), names[2]);
    EXPECT_EQ(ordered[29].getString("name"), names[1]) << "Ç sorts after Z in code points";
  }
}

TEST(CompactFormTest, MapsBeyondTheShapeTableSpellTheirKeysOut) {
  // Every map below has names of its own: the table of shapes fills, and the maps after that
  // carry their names inline. Both kinds read back alike.
  const MapValue line{{"productId", "p1"}, {"quantity", 2.0}};
  std::vector<QByteArray> forms;
  for (int i = 0; i < 70'000; ++i)
    forms.push_back(compactEncode(MapValue{{"k" + QString::number(i), i}, {"items", ArrayValue{line}}}));
  for (int i : {0, 1, 65'000, 69'999}) {
    SCOPED_TRACE(i);
    const QString key = "k" + QString::number(i);
    const MapValue m = compactDecode(forms[static_cast<std::size_t>(i)]);
    EXPECT_EQ(m.value(key).toInteger(), i);
    EXPECT_EQ(m.value("items").toArray().at(0).toMap().value("quantity").toDouble(), 2.0);
    Value out;
    ASSERT_TRUE(compactField(forms[static_cast<std::size_t>(i)], "items", out));
    EXPECT_EQ(dump(out), dump(Value(ArrayValue{line})));
    ASSERT_TRUE(compactField(forms[static_cast<std::size_t>(i)], key, out));
    EXPECT_EQ(out.toInteger(), i);
    EXPECT_FALSE(compactField(forms[static_cast<std::size_t>(i)], "k", out));
    const CompactMap fields(forms[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fields.find(key).toInteger(), i);
    EXPECT_TRUE(fields.find("k").isMissing());
    CompactArrayReader lines(fields.find("items"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.next().toMap().find("quantity").toDouble(), 2.0);
  }
  EXPECT_GT(forms[69'999].size(), forms[0].size()) << "the last ones spell their names out";
}

TEST_F(EmbeddedStoreTest, ALargeLoadReadsEveryDocumentAndFailsWholeOnACorruptOne) {
  // Enough rows that the load decodes them on several threads.
  constexpr int kCollections = 40, kEach = 150;
  WriteBatch batch = db->batch();
  for (int c = 0; c < kCollections; ++c)
    for (int i = 0; i < kEach; ++i)
      batch.set(db->doc("shops/s" + QString::number(c) + "/entries/e" + QString::number(i)),
                MapValue{{"c", c}, {"i", i}, {"items", ArrayValue{MapValue{{"q", i * 0.5}}}}});
  batch.commit();
  WriteBatch flat = db->batch();
  for (int i = 0; i < 5000; ++i) flat.set(db->doc("flat/f" + QString::number(i)), MapValue{{"i", i}});
  flat.commit();
  reopen();
  const QuerySnapshot all = db->collectionGroup("entries").orderBy("c").orderBy("i").get();
  ASSERT_EQ(all.size(), std::size_t{kCollections * kEach});
  for (std::size_t k = 0; k < all.size(); ++k) {
    const int c = static_cast<int>(k) / kEach, i = static_cast<int>(k) % kEach;
    ASSERT_EQ(all[k].path(), "shops/s" + QString::number(c) + "/entries/e" + QString::number(i));
    ASSERT_EQ(all[k].getArray("items")[0].toMap().value("q").toDouble(), i * 0.5);
  }
  EXPECT_EQ(db->collection("flat").where("i", FilterOp::GreaterOrEqual, 4990).get().size(), 10u);

  db.reset();
  {
    sqlite::Database raw(dir.file(Database::embeddedFileName()));
    raw.exec("UPDATE docs SET data=x'00' WHERE parent='shops/s17/entries' AND id='e99'");
  }
  open();
  EXPECT_EQ(errorCode([&] { (void)db->collectionGroup("entries").get(); }), "data-loss");
  EXPECT_EQ(errorCode([&] { (void)db->collectionGroup("entries").get(); }), "data-loss") << "nothing half loaded";
  EXPECT_EQ(db->collection("shops/s3/entries").get().size(), std::size_t{kEach});
  EXPECT_EQ(db->collection("flat").get().size(), 5000u);
}

TEST_F(EmbeddedStoreTest, ALargeLoadKeepsWhatWasReadOrWrittenBeforeIt) {
  // The documents already in the cache stay as they are; the load files only the others.
  WriteBatch batch = db->batch();
  for (int c = 0; c < 10; ++c)
    for (int i = 0; i < 600; ++i)
      batch.set(db->doc("shops/s" + QString::number(c) + "/entries/e" + QString::number(i)), MapValue{{"i", i}, {"unit", "adet"}});
  batch.commit();
  reopen();
  const DocumentSnapshot read = db->doc("shops/s1/entries/e5").get();
  db->doc("shops/s2/entries/e7").set(MapValue{{"i", -7}, {"unit", "kutu"}});
  const DocumentSnapshot written = db->doc("shops/s2/entries/e7").get();
  const QuerySnapshot all = db->collectionGroup("entries").orderBy("i").get();
  ASSERT_EQ(all.size(), 6000u);
  EXPECT_EQ(all[0].stored(), written.stored());
  EXPECT_EQ(all[0].getString("unit"), "kutu");
  std::size_t same = 0;
  for (const DocumentSnapshot& d : all) same += d.stored() == read.stored();
  EXPECT_EQ(same, 1u);
  EXPECT_EQ(all[5999].fields().find("unit").toString(), "adet");
  EXPECT_EQ(db->collection("shops/s2/entries").get().size(), 600u);
}

TEST_F(EmbeddedStoreTest, ALargeOrderedQueryOrdersNegativeKeysAndTiesAsASmallOneDoes) {
  // Past a few thousand matches a plain key sorts another way; the order must not change.
  WriteBatch batch = db->batch();
  std::vector<std::pair<std::int64_t, QString>> expected;
  for (int i = 0; i < 6000; ++i) {
    const std::int64_t k = (i * 7919 % 1500) - 700 + (i % 3 == 0 ? std::int64_t(1) << 40 : 0);
    const QString id = QStringLiteral("d%1").arg(i, 5, 10, QLatin1Char('0'));
    batch.set(db->doc("big/" + id), MapValue{{"k", k}, {"t", Timestamp{k}}});
    expected.emplace_back(k, id);
  }
  batch.commit();
  reopen();
  std::sort(expected.begin(), expected.end());
  for (const char* field : {"k", "t"}) {
    SCOPED_TRACE(field);
    const QuerySnapshot up = db->collection("big").orderBy(field).get();
    const QuerySnapshot down = db->collection("big").orderBy(field, /*descending=*/true).get();
    ASSERT_EQ(up.size(), expected.size());
    ASSERT_EQ(down.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(up[i].id(), expected[i].second) << i;
      ASSERT_EQ(down[i].id(), expected[expected.size() - 1 - i].second) << i;
    }
  }
}

TEST(CompactFormTest, LoadedDocumentsGoWithTheLastPointerToTheirSlab) {
  // Documents a load reads share a slab and its count. One kept reads as made, and holds its
  // slab's neighbours; the others, and at last every one, are undone: what a decoded document
  // held (its text here) is let go. Made on a thread of their own, which holds no slab after.
  constexpr int kDocs = 2000;
  std::vector<StoredDocumentPtr> docs(kDocs);
  std::vector<QString> notes(kDocs);
  std::thread([&] {
    for (int i = 0; i < kDocs; ++i) {
      const QByteArray stored = encodeDocument(MapValue{{"i", i}, {"note", QString(120, QChar(u'a' + i % 26)) + QString::number(i)}});
      docs[i] = StoredDocument::fromStored("c", "d" + QString::number(i), stored.constData(),
                                           static_cast<std::size_t>(stored.size()), 1);
    }
  }).join();
  for (int i = 0; i < kDocs; ++i) {
    notes[i] = docs[i]->data().value("note").toString();
    ASSERT_FALSE(notes[i].isDetached()) << "shared with the decoded document";
  }
  StoredDocumentPtr kept = docs[0];
  docs.clear();
  EXPECT_EQ(kept->id, "d0");
  EXPECT_EQ(kept->parent(), "c");
  EXPECT_EQ(kept->data().value("i").toInteger(), 0);
  EXPECT_EQ(CompactMap(kept->compact()).find("note").toString(), notes[0]);
  EXPECT_FALSE(notes[0].isDetached());
  EXPECT_TRUE(notes[kDocs - 1].isDetached()) << "a document of another slab is undone";
  const auto held = std::count_if(notes.begin(), notes.end(), [](const QString& n) { return !n.isDetached(); });
  EXPECT_LT(held, kDocs / 2);
  kept.reset();
  for (int i = 0; i < kDocs; ++i) ASSERT_TRUE(notes[i].isDetached()) << i;
}

TEST_P(StoreTest, ADocumentDecodedByTwoThreadsAtOnceIsDecodedOnceForBoth) {
  for (int i = 0; i < 200; ++i)
    db->doc("c/" + QString::number(i)).set(MapValue{{"i", i}, {"items", ArrayValue{MapValue{{"q", i}}}}});
  reopen();  // read back from the file: nothing decoded yet
  const QuerySnapshot all = db->collection("c").get();
  ASSERT_EQ(all.size(), 200u);
  for (const DocumentSnapshot& d : all) {
    const MapValue* seen[2] = {};
    std::thread a([&] { seen[0] = &d.data(); });
    std::thread b([&] { seen[1] = &d.data(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &d.data());
    EXPECT_EQ(d.getInt("i"), d.getArray("items")[0].toMap().value("q").toInteger());
  }
}

// A collection's documents share one copy of its path, and ids are shared with whoever copies
// them: what a reader kept must stay right after everything else is gone.
TEST_P(StoreTest, IdsAndPathsKeptFromDocumentsOutliveTheirCollectionAndTheStore) {
  constexpr int kEach = 2500;  // a load decoded on several threads
  WriteBatch batch = db->batch();
  for (const QString& shop : {QStringLiteral("a"), QStringLiteral("b")})
    for (int i = 0; i < kEach; ++i)
      batch.set(db->doc("shops/" + shop + "/entries/e" + QString::number(i)), MapValue{{"i", i}});
  batch.commit();
  reopen();
  DocumentSnapshot kept;
  QString id, parent, path;
  {
    const QuerySnapshot all = db->collectionGroup("entries").orderBy("i").get();
    ASSERT_EQ(all.size(), std::size_t{2 * kEach});
    // Equal keys go by path: shop a's entry before shop b's.
    EXPECT_EQ(all[2 * 17].path(), "shops/a/entries/e17");
    EXPECT_EQ(all[2 * 17 + 1].path(), "shops/b/entries/e17");
    kept = all[2 * 1234 + 1];
    const DocumentSnapshot other = all[2 * 77];
    id = other.id();
    parent = other.parentPath();
    path = other.path();
  }
  // Reads one by one interleave collections and documents known to be missing.
  EXPECT_FALSE(db->doc("shops/c/entries/e1").get().exists());
  EXPECT_EQ(db->doc("shops/a/entries/e5").get().parentPath(), "shops/a/entries");
  EXPECT_EQ(db->doc("shops/c/entries/e2").get().parentPath(), "shops/c/entries");
  EXPECT_EQ(db->doc("shops/b/entries/e5").get().path(), "shops/b/entries/e5");
  WriteBatch drop = db->batch();
  for (int i = 0; i < kEach; ++i) {
    drop.remove(db->doc("shops/a/entries/e" + QString::number(i)));
    if (i != 1234) drop.remove(db->doc("shops/b/entries/e" + QString::number(i)));
  }
  drop.commit();
  EXPECT_EQ(db->collectionGroup("entries").get().size(), 1u);
  db.reset();
  EXPECT_EQ(kept.id(), "e1234");
  EXPECT_EQ(kept.parentPath(), "shops/b/entries");
  EXPECT_EQ(kept.path(), "shops/b/entries/e1234");
  EXPECT_EQ(kept.getInt("i"), 1234);
  EXPECT_EQ(id, "e77");
  EXPECT_EQ(parent, "shops/a/entries");
  EXPECT_EQ(path, "shops/a/entries/e77");
}

}  // namespace
}  // namespace zentrova::docstore::testing
