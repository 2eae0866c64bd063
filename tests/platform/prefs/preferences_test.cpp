/*
 * Tests the file-backed Preferences store. Its typed setters return false when the write fails,
 * and its getters return the caller's fallback for missing, mistyped or damaged entries.
 * reopenedFromDisk copies the INI file to a fresh name and opens it, so checks on the copy test
 * what actually reached the disk. The raw-file test writes each type under its own INI section.
 * The last tests check locked folders, a file in place of a parent folder, the file's 0600 mode,
 * and what tightenDataFiles changes in a data folder.
 */
#include "platform/prefs/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <limits>

#include "platform/config/data_directory.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::TempDir;

class PreferencesTest : public ::testing::Test {
 protected:
  QString path() const { return dir_.file(QStringLiteral("preferences.ini")); }

  // A second instance on a copy of the file: its values come from disk, not from anything
  // QSettings keeps in memory for the original path.
  Preferences reopenedFromDisk() const {
    // The mutable counter gives each copy a new name, so several reopens in one test never
    // collide, since QFile::copy refuses to overwrite an existing file.
    const QString copy = dir_.file(QStringLiteral("copy-%1.ini").arg(++copies_));
    EXPECT_TRUE(QFile::copy(path(), copy));
    return Preferences(copy);
  }

  void writeRaw(const QByteArray& ini) const {
    QFile file(path());
    // In this void helper, a failed ASSERT returns from the helper only, not from the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ini);
  }

  TempDir dir_;
  mutable int copies_ = 0;
};

TEST_F(PreferencesTest, StringsRoundTripExactly) {
  // The values probe INI escaping. They include non-ASCII text, JSON with escapes, a null QString,
  // and leading and trailing blanks. Others are line breaks and tabs, text shaped like QSettings'
  // @Invalid() and @Variant() markers, comma-separated text, and INI syntax characters.
  const QStringList values = {
      QStringLiteral("Şule Çağlayan, İğdır — ğüşıöç ĞÜŞİÖÇ ₺"),
      QStringLiteral(R"({"name":"Ayşe","tags":["a, b","c\"d"],"n":1.5,"esc":"\\n\u00e7"})"),
      QString(),
      QStringLiteral("  leading and trailing blanks  "),
      QStringLiteral("line one\nline two\r\n\ttab"),
      QStringLiteral("@Invalid()"),
      QStringLiteral("@Variant(abc)"),
      QStringLiteral("a, b, c"),
      QStringLiteral(R"(back\slash "quoted" ;semicolon =equals [section])"),
  };
  Preferences prefs(path());
  for (int i = 0; i < values.size(); ++i)
    ASSERT_TRUE(prefs.setString(QStringLiteral("key%1").arg(i), values[i]));

  const Preferences reopened = reopenedFromDisk();
  for (int i = 0; i < values.size(); ++i) {
    const QString key = QStringLiteral("key%1").arg(i);
    // Both the writing instance and the copy must return each value exactly. The "fallback"
    // argument would show up if a key were missing.
    EXPECT_EQ(prefs.getString(key, QStringLiteral("fallback")), values[i]) << i;
    EXPECT_EQ(reopened.getString(key, QStringLiteral("fallback")), values[i]) << i;
  }
}

TEST_F(PreferencesTest, BooleansIntegersAndListsRoundTrip) {
  const std::int64_t ints[] = {0, -1, 42, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()};
  // The lists include an empty list and a list holding one empty string, which must stay distinct.
  // Other elements contain commas, quotes, JSON and a newline.
  const QList<QStringList> lists = {
      {},
      {QString()},
      {QStringLiteral("tek")},
      {QStringLiteral("a, b"), QString(), QStringLiteral("\"q\""), QStringLiteral("Çağrı")},
      {QStringLiteral(R"({"k":[1,2]})"), QStringLiteral("x\ny")},
  };
  Preferences prefs(path());
  ASSERT_TRUE(prefs.setBool(QStringLiteral("on"), true));
  ASSERT_TRUE(prefs.setBool(QStringLiteral("off"), false));
  for (std::size_t i = 0; i < std::size(ints); ++i)
    ASSERT_TRUE(prefs.setInt(QStringLiteral("int%1").arg(i), ints[i]));
  for (int i = 0; i < lists.size(); ++i)
    ASSERT_TRUE(prefs.setStringList(QStringLiteral("list%1").arg(i), lists[i]));

  // The same checks run on the writing instance and on a copy from disk. The fallbacks 7 and
  // {"fb"} match no stored value, so a missing key cannot pass.
  for (const Preferences& p : {prefs, reopenedFromDisk()}) {
    EXPECT_TRUE(p.getBool(QStringLiteral("on"), false));
    EXPECT_FALSE(p.getBool(QStringLiteral("off"), true));
    for (std::size_t i = 0; i < std::size(ints); ++i)
      EXPECT_EQ(p.getInt(QStringLiteral("int%1").arg(i), 7), ints[i]) << i;
    for (int i = 0; i < lists.size(); ++i)
      EXPECT_EQ(p.getStringList(QStringLiteral("list%1").arg(i), {QStringLiteral("fb")}),
                lists[i])
          << i;
  }
}

TEST_F(PreferencesTest, ReadingWithAnotherTypeGivesTheFallback) {
  Preferences prefs(path());
  ASSERT_TRUE(prefs.setString(QStringLiteral("s"), QStringLiteral("true")));
  ASSERT_TRUE(prefs.setBool(QStringLiteral("b"), true));
  ASSERT_TRUE(prefs.setInt(QStringLiteral("i"), 5));
  ASSERT_TRUE(prefs.setStringList(QStringLiteral("l"), {QStringLiteral("5")}));
  // A value stored as one type is invisible to the other getters, even when its text would parse.
  // The string "true" is not a bool, the list ["5"] is not an int, and the string "true" is not a
  // list.
  const QStringList fallbackList = {QStringLiteral("fb")};

  // Each key read with every getter but its own.
  EXPECT_EQ(prefs.getBool(QStringLiteral("s"), false), false);
  EXPECT_EQ(prefs.getInt(QStringLiteral("s"), -9), -9);
  EXPECT_EQ(prefs.getString(QStringLiteral("b"), QStringLiteral("fb")), "fb");
  EXPECT_EQ(prefs.getInt(QStringLiteral("b"), -9), -9);
  EXPECT_EQ(prefs.getStringList(QStringLiteral("b"), fallbackList), fallbackList);
  EXPECT_EQ(prefs.getString(QStringLiteral("i"), QStringLiteral("fb")), "fb");
  EXPECT_EQ(prefs.getBool(QStringLiteral("i"), false), false);
  EXPECT_EQ(prefs.getStringList(QStringLiteral("i"), fallbackList), fallbackList);
  EXPECT_EQ(prefs.getString(QStringLiteral("l"), QStringLiteral("fb")), "fb");
  EXPECT_EQ(prefs.getInt(QStringLiteral("l"), -9), -9);
  EXPECT_EQ(prefs.getStringList(QStringLiteral("s"), fallbackList), fallbackList);

  // contains sees each key whatever type it was stored as.
  for (const char* key : {"s", "b", "i", "l"})
    EXPECT_TRUE(prefs.contains(QString::fromLatin1(key))) << key;
  EXPECT_FALSE(prefs.contains(QStringLiteral("missing")));
}

TEST_F(PreferencesTest, AValueOfAnotherTypeReplacesTheOldOneAndRemoveDeletesIt) {
  Preferences prefs(path());
  ASSERT_TRUE(prefs.setString(QStringLiteral("k"), QStringLiteral("metin")));
  // Setting k as an int replaces its string, so getString falls back. getInt without a fallback
  // still returns the stored 3.
  ASSERT_TRUE(prefs.setInt(QStringLiteral("k"), 3));
  EXPECT_EQ(prefs.getString(QStringLiteral("k"), QStringLiteral("fb")), "fb");
  EXPECT_EQ(prefs.getInt(QStringLiteral("k")), 3);

  ASSERT_TRUE(prefs.remove(QStringLiteral("k")));
  EXPECT_FALSE(prefs.contains(QStringLiteral("k")));
  EXPECT_EQ(prefs.getInt(QStringLiteral("k"), -1), -1);
  EXPECT_FALSE(reopenedFromDisk().contains(QStringLiteral("k")));
  // remove reports true for a key that was never set. Only the locked-folder test below gets false
  // from it.
  EXPECT_TRUE(prefs.remove(QStringLiteral("never-set")));
}

TEST_F(PreferencesTest, DamagedValuesInTheFileGiveTheFallback) {
  // getInt rejects text with trailing characters and an empty value. The bool "yes" is read with
  // both fallbacks, so a fallback return cannot pass as a parsed value. Plain comma text and an
  // array of numbers are both rejected as string lists.
  writeRaw(
      "[int]\nnotNumber=12abc\nempty=\n"
      "[bool]\nyes=yes\n"
      "[stringList]\nnotJson=a, b\nnotStrings=\"[1,2]\"\n");
  const Preferences prefs(path());
  EXPECT_EQ(prefs.getInt(QStringLiteral("notNumber"), 7), 7);
  EXPECT_EQ(prefs.getInt(QStringLiteral("empty"), 7), 7);
  EXPECT_TRUE(prefs.getBool(QStringLiteral("yes"), true));
  EXPECT_FALSE(prefs.getBool(QStringLiteral("yes"), false));
  const QStringList fallback = {QStringLiteral("fb")};
  EXPECT_EQ(prefs.getStringList(QStringLiteral("notJson"), fallback), fallback);
  EXPECT_EQ(prefs.getStringList(QStringLiteral("notStrings"), fallback), fallback);
}

// Whether the process can write where permissions say it may not (root).
bool writesIgnorePermissions(const QString& dir) {
  // A file is created in a folder the test made non-writable. If that succeeds, permissions are
  // not enforced for this process. The probe is then deleted so it does not stay behind.
  QFile probe(QDir(dir).filePath(QStringLiteral("probe")));
  if (!probe.open(QIODevice::WriteOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}

TEST_F(PreferencesTest, AFailedWriteIsReportedAndChangesNothing) {
  const QString folder = dir_.file(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = QDir(folder).filePath(QStringLiteral("preferences.ini"));
  {
    Preferences prefs(file);
    ASSERT_TRUE(prefs.setString(QStringLiteral("theme_mode"), QStringLiteral("dark")));
  }
  // The owner keeps only read and search rights on the folder and only read rights on the file.
  // Nothing new can be created in the folder and the file cannot be rewritten.
  const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
  ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
  const bool unenforced = writesIgnorePermissions(folder);
  // Write access is restored before skipping, so the files can still be removed from the folder
  // afterwards.
  if (unenforced) {
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    GTEST_SKIP() << "file permissions are not enforced for this user (root)";
  }

  Preferences prefs(file);
  // Every write fails, and the instance's own view stays as the disk has it. Neither the rejected
  // "light" nor the rejected bool is visible from memory.
  EXPECT_FALSE(prefs.setString(QStringLiteral("theme_mode"), QStringLiteral("light")));
  EXPECT_FALSE(prefs.setBool(QStringLiteral("sidebar_collapsed"), true));
  EXPECT_FALSE(prefs.remove(QStringLiteral("theme_mode")));
  EXPECT_EQ(prefs.getString(QStringLiteral("theme_mode")), "dark");
  EXPECT_FALSE(prefs.contains(QStringLiteral("sidebar_collapsed")));
  EXPECT_EQ(Preferences(file).getString(QStringLiteral("theme_mode")), "dark");

  // Once write access is back, the same instance writes successfully, so a failed write does not
  // leave it unusable.
  QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_TRUE(prefs.setString(QStringLiteral("theme_mode"), QStringLiteral("light")));
  EXPECT_EQ(Preferences(file).getString(QStringLiteral("theme_mode")), "light");
}

TEST_F(PreferencesTest, AWriteBelowAFileFailsEvenForRoot) {
  // A regular file sits where the parent folder should be, so creating the preferences file fails
  // even for root. The setter returns false, and the instance does not report the value
  // afterwards.
  QFile blocker(dir_.file(QStringLiteral("not-a-folder")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Preferences prefs(dir_.file(QStringLiteral("not-a-folder/preferences.ini")));
  EXPECT_FALSE(prefs.setInt(QStringLiteral("owner_failed_streak"), 1));
  EXPECT_FALSE(prefs.contains(QStringLiteral("owner_failed_streak")));
  EXPECT_EQ(prefs.getInt(QStringLiteral("owner_failed_streak"), -1), -1);
}

}  // namespace
}  // namespace zentrova

namespace zentrova {
namespace {

mode_t modeOf(const QString& path) {
  struct stat st {};
  // Only the permission bits are returned (mask 0777). A failed stat gives 0, so a missing file
  // matches no expected mode.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(PreferencesFileMode, TheFileIsOnlyItsOwnersAndAnOpenDataFolderIsTightenedAtStart) {
  TempDir dir;
  const QString ini = dir.file(QStringLiteral("preferences.ini"));
  // Written for the first time: made 0600, whatever the umask.
  const mode_t umaskBefore = ::umask(0);
  Preferences prefs(ini);
  EXPECT_TRUE(prefs.setString(QStringLiteral("pinHash"), QStringLiteral("x")));
  ::umask(umaskBefore);
  EXPECT_EQ(modeOf(ini), 0600u);

  // A file left world-readable (a folder made before, or by hand) is tightened on the next write.
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
  // A file widened to 0644 is set back to 0600 on the next write, and the earlier key is still
  // readable.
  EXPECT_TRUE(prefs.setBool(QStringLiteral("lock"), true));
  EXPECT_EQ(modeOf(ini), 0600u);
  EXPECT_EQ(prefs.getString(QStringLiteral("pinHash")), QStringLiteral("x"));

  // At start the application's own files lose every permission but the owner's; nothing else
  // in the folder is touched, and a link is not followed.
  const QString mine = dir.file(QStringLiteral("zentrova.db"));
  const QString other = dir.file(QStringLiteral("notlar.txt"));
  const QString target = dir.file(QStringLiteral("hedef.txt"));
  // Three files start at 0664: one named like the application's database, one unrelated note file,
  // and a target that is reachable only through the symlink below.
  for (const QString& f : {mine, other, target}) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0664), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0644), 0);
  // The link carries a name derived from the database's name but points at target. If target stays
  // at 0664, the link was not followed, since chmod through a link would change the target.
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(dir.file("zentrova.db-wal")).constData()), 0);
  // After this call the database file and the preferences file must be 0600, while the unrelated
  // file and the link's target keep 0664.
  tightenDataFiles(dir.path());
  EXPECT_EQ(modeOf(mine), 0600u);
  EXPECT_EQ(modeOf(ini), 0600u);
  EXPECT_EQ(modeOf(other), 0664u);
  EXPECT_EQ(modeOf(target), 0664u);
}

}  // namespace
}  // namespace zentrova
