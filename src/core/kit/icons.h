#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPainterPath>
#include <QRectF>

#include "core/theme/color_scheme.h"

class QPainter;

namespace zentrova {

// The Material icons the kit needs, drawn from their 24-unit outlines so they stay sharp at
// any size and take any colour.
enum class Glyph {
  Add,
  AddCard,
  ArrowBack,
  Badge,
  BarChart,
  CalendarMonth,
  Cancel,
  Check,
  CheckCircle,
  ChevronLeft,
  ChevronRight,
  Close,
  ExpandMore,
  FilterList,
  Groups,
  HeadsetMic,
  Inventory,
  Lock,
  LockOpen,
  Login,
  Mail,
  Menu,
  Notifications,
  PersonAdd,
  RadioUnchecked,
  Receipt,
  Savings,
  Search,
  Shield,
  ShoppingCart,
  Smartphone,
  Timer,
  Tune,
  Visibility,
  VisibilityOff,
  Wallet,
  // Ledger, statement and cart screens.
  AccountBalance,
  ArrowDownward,
  ArrowUpward,
  Build,
  Business,
  Chat,
  CreditCard,
  DateRange,
  Delete,
  DeleteForever,
  DeleteOutline,
  Download,
  Edit,
  ExpandLess,
  Flag,
  FlagOutline,
  InfoOutline,
  List,
  LocationOn,
  MoreVert,
  Notes,
  Payments,
  Phone,
  QrCodeScanner,
  Remove,
  Share,
  ShoppingBasket,
  // Expense categories and date filters.
  Bolt,
  Category,
  HomeWork,
  LocalShipping,
  Today,
  // Notification settings.
  Bedtime,
  Refresh,
  Restore,
  Schedule,
  Warning,
  // Customer sheet.
  Label,
  Map,
  Person,
  Sms,
  Store,
  // Typed barcode entry.
  Keyboard,
  // Settings screens.
  Backup,
  BrightnessAuto,
  DarkMode,
  DashboardCustomize,
  Description,
  GridOn,
  Home,
  Image,
  LightMode,
  LocationCity,
  LockOutline,
  Message,
  NotificationsActive,
  Palette,
  PeopleAlt,
  Percent,
  PictureAsPdf,
  Pin,
  Signpost,
  Storefront,
  Upload,
  UploadFile,
  VerifiedUser,
  Work,
  // Feedback form and inbox.
  MarkEmailRead,
  MarkEmailUnread,
  NotificationsNone,
  Send,
  ZoomIn,
};

// The glyph's outline in a 24 × 24 box.
const QPainterPath& glyphPath(Glyph glyph);
// Draws the glyph filling `box` in `color`.
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);
// The glyph as an icon in the palette's text colour (or `color` when valid), any size.
QIcon glyphIcon(Glyph glyph, const QColor& color = QColor());
// The glyph as an icon in the colour the application palette gives `role` each time it is
// drawn, so it follows a theme switch (a search field's muted magnifier).
QIcon glyphIcon(Glyph glyph, QPalette::ColorRole role);
// The glyph in the current theme's `schemeRole` colour each time it is drawn, for a label
// colour no palette role holds (a tonal button's).
QIcon glyphIcon(Glyph glyph, QRgb theme::ColorScheme::* schemeRole);
// Draws `path`, given in a 24 × 24 box, filling `box`: stroked in `color` with round caps and
// joins `strokeWidth` units wide (none when 0), and filled in `color` when `fill`.
void paintPath24(QPainter& painter, const QPainterPath& path, const QRectF& box, const QColor& color,
                 qreal strokeWidth, bool fill);
// The shop front line picture (awning, walls, door) in a 24 × 24 box, for paintPath24.
QPainterPath storefrontLinePath();
// Draws a one-colour icon recoloured to `color` (the icon's alpha kept).
void paintTintedIcon(QPainter& painter, const QIcon& icon, const QRect& box, const QColor& color);

}  // namespace zentrova
