#include <gtest/gtest.h>

#include <QPainterPath>

#include "core/kit/icons.h"
#include "core/kit/svg_path.h"
#include "test_support.h"

namespace zentrova {
namespace {

// Every outline reads whole: it fills its 24-unit box and nothing of it falls outside, so a
// command the reader stopped at (which leaves the rest undrawn) shows as a missing part.
TEST(GlyphPathTest, EveryGlyphFillsItsBox) {
  for (int g = static_cast<int>(Glyph::Add); g <= static_cast<int>(Glyph::ZoomIn); ++g) {
    SCOPED_TRACE(g);
    const QPainterPath& path = glyphPath(static_cast<Glyph>(g));
    ASSERT_FALSE(path.isEmpty());
    const QRectF box = path.boundingRect();
    EXPECT_GE(box.left(), -0.01);
    EXPECT_GE(box.top(), -0.01);
    EXPECT_LE(box.right(), 24.01);
    EXPECT_LE(box.bottom(), 24.01);
    EXPECT_GE(std::max(box.width(), box.height()), 12.0);
  }
}

// Arcs are drawn where the outline puts them: inside the figure they bound and not across it.
TEST(GlyphPathTest, ArcsBoundTheirFigure) {
  struct Case {
    Glyph glyph;
    QPointF inside;
    QPointF outside;
  };
  const Case cases[] = {
      {Glyph::PeopleAlt, {9, 8}, {12, 2}},           // the head is a full circle
      {Glyph::DarkMode, {6, 12}, {17, 6}},           // the moon's cut bites its right side
      {Glyph::Backup, {2, 15}, {2, 9}},              // the cloud's left lobe
      {Glyph::Palette, {6.5, 11.5}, {12, 12}},       // a paint dot, and the hollow ring
      {Glyph::NotificationsActive, {3, 9}, {5, 9}},  // the left ringing line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.glyph));
    const QPainterPath& path = glyphPath(c.glyph);
    EXPECT_TRUE(path.contains(c.inside));
    EXPECT_FALSE(path.contains(c.outside));
  }
}

// The outlines' numbers are read with a point whatever the C library's locale: under a Turkish
// one strtod stopped at it, and every fraction of every glyph was lost.
TEST(GlyphPathTest, FractionsReadUnderATurkishLocale) {
  const testing::ScopedCLocale turkish("tr_TR.UTF-8", testing::ScopedCLocale::Start::raw);
  if (!turkish.available()) GTEST_SKIP() << "tr_TR.UTF-8 is not generated (scripts/install-deps generates it)";
  const QRectF box = svgPath("M2.25 3.5h10.75v+4.125l-.5.5z").boundingRect();
  EXPECT_DOUBLE_EQ(box.left(), 2.25);
  EXPECT_DOUBLE_EQ(box.top(), 3.5);
  EXPECT_DOUBLE_EQ(box.right(), 13.0);
  EXPECT_DOUBLE_EQ(box.bottom(), 8.125);
}

}  // namespace
}  // namespace zentrova
