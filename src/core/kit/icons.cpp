/*
 * Turns the icon outlines into Qt paths and paints them. glyphData() holds each outline as SVG
 * path text on a 24-unit grid, PathReader parses that text into a QPainterPath, and glyphPath()
 * parses each glyph once and caches the result. paintPath24() scales such a path into any box, and
 * paintGlyph() fills it. The glyphIcon() overloads wrap a glyph in a QIcon whose GlyphEngine
 * resolves its colour at each paint from a fixed colour, a colour scheme field or a palette role.
 * paintTintedIcon() recolours any QIcon to a single colour.
 */
#include "core/kit/icons.h"
#include "core/kit/svg_path.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QTransform>
#include <QtMath>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// Material Design icon outlines (Apache License 2.0), in SVG path syntax.
const char* glyphData(Glyph glyph) {
  // Each case returns a string literal, so the pointer stays valid for the program's life. The
  // text is handed to PathReader as it stands.
  switch (glyph) {
    case Glyph::Add: return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case Glyph::AddCard:
      return "M20 4H4c-1.11 0-1.99.89-1.99 2L2 18c0 1.11.89 2 2 2h10v-2H4v-6h18V6c0-1.11-.89-2-2-2zm0 4H4V6h16v2zm4 "
             "9v2h-3v3h-2v-3h-3v-2h3v-3h2v3h3z";
    case Glyph::ArrowBack: return "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z";
    case Glyph::Badge:
      return "M20 7h-5V4c0-1.1-.9-2-2-2h-2c-1.1 0-2 .9-2 2v3H4c-1.1 0-2 .9-2 2v11c0 1.1.9 2 2 2h16c1.1 0 2-.9 "
             "2-2V9c0-1.1-.9-2-2-2zM9 12c.83 0 1.5.67 1.5 1.5S9.83 15 9 15s-1.5-.67-1.5-1.5S8.17 12 9 12zm3 "
             "6H6v-.43c0-.6.36-1.15.92-1.39.64-.28 1.34-.43 2.08-.43s1.44.15 2.08.43c.55.24.92.78.92 1.39V18zm1-"
             "9h-2V4h2v5zm4.75 7.5h-3.5c-.41 0-.75-.34-.75-.75s.34-.75.75-.75h3.5c.41 0 .75.34.75.75s-.34.75-.75."
             "75zm0-3h-3.5c-.41 0-.75-.34-.75-.75s.34-.75.75-.75h3.5c.41 0 .75.34.75.75s-.34.75-.75.75z";
    case Glyph::CalendarMonth:
      return "M19 4h-1V2h-2v2H8V2H6v2H5c-1.11 0-1.99.9-1.99 2L3 20c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-"
             "2zm0 16H5V10h14v10zM9 14H7v-2h2v2zm4 0h-2v-2h2v2zm4 0h-2v-2h2v2zm-8 4H7v-2h2v2zm4 0h-2v-2h2v2zm4 0h-"
             "2v-2h2v2z";
    case Glyph::Cancel:
      return "M12 2C6.47 2 2 6.47 2 12s4.47 10 10 10 10-4.47 10-10S17.53 2 12 2zm5 13.59L15.59 17 12 13.41 8.41 17 "
             "7 15.59 10.59 12 7 8.41 8.41 7 12 10.59 15.59 7 17 8.41 13.41 12 17 15.59z";
    case Glyph::ChevronLeft: return "M15.41 7.41L14 6l-6 6 6 6 1.41-1.41L10.83 12z";
    case Glyph::ChevronRight: return "M10 6L8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z";
    case Glyph::Close:
      return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case Glyph::ExpandMore: return "M16.59 8.59L12 13.17 7.41 8.59 6 10l6 6 6-6z";
    case Glyph::FilterList: return "M10 18h4v-2h-4v2zM3 6v2h18V6H3zm3 7h12v-2H6v2z";
    case Glyph::Lock:
      return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-"
             "1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zM9 8V6c0-1.66 1.34-3 3-3s3 1.34 3 3v2H9z";
    case Glyph::LockOpen:
      return "M12 17c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm6-9h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6h1.9c0-1.71 "
             "1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-"
             "1.1-.9-2-2-2zm0 12H6V10h12v10z";
    case Glyph::Menu: return "M3 18h18v-2H3v2zm0-5h18v-2H3v2zm0-7v2h18V6H3z";
    case Glyph::PersonAdd:
      return "M15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm-9-2V7H4v3H1v2h3v3h2v-3h3v-2H6zm9 4c-2.67 "
             "0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case Glyph::Savings:
      return "M19.83 7.5l-2.27-2.27c.07-.42.18-.81.32-1.15.08-.18.12-.37.12-.58 0-.83-.67-1.5-1.5-1.5-1.64 0-3.09.79-"
             "4 2h-5C4.46 4 2 6.46 2 9.5S4.5 21 4.5 21H10v-2h2v2h5.5l1.68-5.59 2.82-.94V7.5h-2.17zM13 9H8V7h5v2zm3 "
             "2c-.55 0-1-.45-1-1s.45-1 1-1 1 .45 1 1-.45 1-1 1z";
    case Glyph::Search:
      return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 16c1.61 "
             "0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 "
             "7.01 14 9.5 11.99 14 9.5 14z";
    case Glyph::Tune:
      return "M3 17v2h6v-2H3zM3 5v2h10V5H3zm10 16v-2h8v-2h-8v-2h-2v6h2zM7 9v2H3v2h4v2h2V9H7zm14 4v-2H11v2h10zm-6-"
             "4h2V7h4V5h-4V3h-2v6z";
    case Glyph::Visibility:
      return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 "
             "17c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-"
             "1.34-3-3-3z";
    case Glyph::VisibilityOff:
      return "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-"
             "7.5-11-7.5-1.4 0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 "
             "1.78 10.02 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 "
             "4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 .44-.03.65-.08l1.55 1.55c-.67."
             "33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 3.15.02-.16c0-1.66-1.34-3-3-"
             "3l-.17.01z";
    case Glyph::Wallet:
      return "M21 18v1c0 1.1-.9 2-2 2H5c-1.11 0-2-.9-2-2V5c0-1.1.89-2 2-2h14c1.1 0 2 .9 2 2v1h-9c-1.11 0-2 .9-2 "
             "2v8c0 1.1.89 2 2 2h9zm-9-2h10V8H12v8zm4-2.5c-.83 0-1.5-.67-1.5-1.5s.67-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 "
             "1.5-1.5 1.5z";
    case Glyph::BarChart:
      return "M5 9.2h3V19H5zM10.6 5h2.8v14h-2.8zm5.6 8H19v6h-2.8z";
    case Glyph::Check:
      return "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";
    case Glyph::CheckCircle:
      return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17l7.5"
             "9-7.59L19 8l-9 9z";
    case Glyph::Groups:
      return "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0c1.66 0 2.99-1.34 2.9"
             "9-3S9.66 5 8 5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 1.17-7 3.5V19h14v-2.5c0-2.33-4.67-3.5-7-3"
             ".5zm8 0c-.29 0-.62.02-.97.05 1.16.84 1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-4.67-3.5-7-3.5z";
    case Glyph::HeadsetMic:
      return "M12 1c-4.97 0-9 4.03-9 9v7c0 1.66 1.34 3 3 3h3v-8H5v-2c0-3.87 3.13-7 7-7s7 3.13 7 7v2h-4v8h4v1h-7v2h"
             "6c1.66 0 3-1.34 3-3V10c0-4.97-4.03-9-9-9z";
    case Glyph::Inventory:
      return "M20 2H4c-1 0-2 .9-2 2v3.01c0 .72.43 1.34 1 1.69V20c0 1.1 1.1 2 2 2h14c.9 0 2-.9 2-2V8.7c.57-.35 1-.9"
             "7 1-1.69V4c0-1.1-1-2-2-2zm-5 12H9v-2h6v2zm5-7H4V4l16-.02V7z";
    case Glyph::Login:
      return "M11 7L9.6 8.4l2.6 2.6H2v2h10.2l-2.6 2.6L11 17l5-5-5-5zm9 12h-8v2h8c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2h-"
             "8v2h8v14z";
    case Glyph::Mail:
      return "M20 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2zm0 4l-8 5-8-5V6l8"
             " 5 8-5v2z";
    case Glyph::Notifications:
      return "M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1"
             ".5.67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2z";
    case Glyph::RadioUnchecked:
      return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.42 0-8-3.58-8-8s3.58-8 8-"
             "8 8 3.58 8 8-3.58 8-8 8z";
    case Glyph::Receipt:
      return "M18 17H6v-2h12v2zm0-4H6v-2h12v2zm0-4H6V7h12v2zM3 22l1.5-1.5L6 22l1.5-1.5L9 22l1.5-1.5L12 22l1.5-1.5L"
             "15 22l1.5-1.5L18 22l1.5-1.5L21 22V2l-1.5 1.5L18 2l-1.5 1.5L15 2l-1.5 1.5L12 2l-1.5 1.5L9 2 7.5 3.5 6"
             " 2 4.5 3.5 3 2v20z";
    case Glyph::Shield:
      return "M12 1L3 5v6c0 5.55 3.84 10.74 9 12 5.16-1.26 9-6.45 9-12V5l-9-4zm-2 16l-4-4 1.41-1.41L10 14.17l6.59-"
             "6.59L18 9l-8 8z";
    case Glyph::ShoppingCart:
      return "M7 18c-1.1 0-1.99.9-1.99 2S5.9 22 7 22s2-.9 2-2-.9-2-2-2zM1 2v2h2l3.6 7.59-1.35 2.45c-.16.28-.25.61-"
             ".25.96 0 1.1.9 2 2 2h12v-2H7.42c-.14 0-.25-.11-.25-.25l.03-.12.9-1.63h7.45c.75 0 1.41-.41 1.75-1.03l"
             "3.58-6.49c.08-.14.12-.31.12-.48 0-.55-.45-1-1-1H5.21l-.94-2H1zm16 16c-1.1 0-1.99.9-1.99 2s.89 2 1.99"
             " 2 2-.9 2-2-.9-2-2-2z";
    case Glyph::Smartphone:
      return "M17 1.01L7 1c-1.1 0-2 .9-2 2v18c0 1.1.9 2 2 2h10c1.1 0 2-.9 2-2V3c0-1.1-.9-1.99-2-1.99zM17 19H7V5h10"
             "v14z";
    case Glyph::Timer:
      return "M15 1H9v2h6V1zm-4 13h2V8h-2v6zm8.03-6.61l1.42-1.42c-.43-.51-.9-.99-1.41-1.41l-1.42 1.42C16.07 4.74 1"
             "4.12 4 12 4c-4.97 0-9 4.03-9 9s4.02 9 9 9 9-4.03 9-9c0-2.12-.74-4.07-1.97-5.61zM12 20c-3.87 0-7-3.13"
             "-7-7s3.13-7 7-7 7 3.13 7 7-3.13 7-7 7z";
    case Glyph::AccountBalance: return "M4 10v7h3v-7H4zm6 0v7h3v-7h-3zM2 22h19v-3H2v3zm14-12v7h3v-7h-3zm-4.5-9L2 6v2h19V6l-9.5-5z";
    case Glyph::ArrowDownward: return "M20 12l-1.41-1.41L13 16.17V4h-2v12.17l-5.58-5.59L4 12l8 8 8-8z";
    case Glyph::ArrowUpward: return "M4 12l1.41 1.41L11 7.83V20h2V7.83l5.58 5.59L20 12l-8-8-8 8z";
    case Glyph::Build:
      return "M22.7 19l-9.1-9.1c.9-2.3.4-5-1.5-6.9-2-2-5-2.4-7.4-1.3L9 6 6 9 1.6 4.7C.4 7.1.9 10.1 2.9 12.1c1.9 1.9 "
             "4.6 2.4 6.9 1.5l9.1 9.1c.4.4 1 .4 1.4 0l2.3-2.3c.5-.4.5-1.1.1-1.4z";
    case Glyph::Business:
      return "M12 7V3H2v18h20V7H12zM6 19H4v-2h2v2zm0-4H4v-2h2v2zm0-4H4V9h2v2zm0-4H4V5h2v2zm4 12H8v-2h2v2zm0-4H8v-"
             "2h2v2zm0-4H8V9h2v2zm0-4H8V5h2v2zm10 12h-8v-2h2v-2h-2v-2h2v-2h-2V9h8v10zm-2-8h-2v2h2v-2zm0 4h-2v2h2v-2z";
    case Glyph::Chat:
      return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 9h12v2H6V9zm8 5H6v-2h8v2zm4-"
             "6H6V6h12v2z";
    case Glyph::CreditCard:
      return "M20 4H4c-1.11 0-1.99.89-1.99 2L2 18c0 1.11.89 2 2 2h16c1.11 0 2-.89 2-2V6c0-1.11-.89-2-2-2zm0 14H4v-6h16v6z"
             "m0-10H4V6h16v2z";
    case Glyph::DateRange:
      return "M9 11H7v2h2v-2zm4 0h-2v2h2v-2zm4 0h-2v2h2v-2zm2-7h-1V2h-2v2H8V2H6v2H5c-1.11 0-1.99.9-1.99 2L3 20c0 1.1.89 "
             "2 2 2h14c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2zm0 16H5V9h14v11z";
    case Glyph::Delete: return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case Glyph::DeleteForever:
      return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zm2.46-7.12l1.41-1.41L12 12.59l2.12-2.12 1.41 1.41L13.41 "
             "14l2.12 2.12-1.41 1.41L12 15.41l-2.12 2.12-1.41-1.41L10.59 14l-2.13-2.12zM15.5 4l-1-1h-5l-1 1H5v2h14V4z";
    case Glyph::Download: return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case Glyph::DeleteOutline:
      return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM8 9h8v10H8V9zm7.5-5l-1-1h-5l-1 1H5v2h14V4z";
    case Glyph::Edit:
      return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41l-2.34-2.34c-.39-.39-"
             "1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case Glyph::ExpandLess: return "M12 8l-6 6 1.41 1.41L12 10.83l4.59 4.58L18 14z";
    case Glyph::Flag: return "M14.4 6L14 4H5v17h2v-7h5.6l.4 2h7V6z";
    case Glyph::FlagOutline: return "M14 6l-1-2H5v17h2v-7h5l1 2h7V6h-6zm4 8h-4l-1-2H7V6h5l1 2h5v6z";
    case Glyph::InfoOutline:
      return "M11 7h2v2h-2zm0 4h2v6h-2zm1-9C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.41 "
             "0-8-3.59-8-8s3.59-8 8-8 8 3.59 8 8-3.59 8-8 8z";
    case Glyph::List:
      return "M3 13h2v-2H3v2zm0 4h2v-2H3v2zm0-8h2V7H3v2zm4 4h14v-2H7v2zm0 4h14v-2H7v2zM7 7v2h14V7H7z";
    case Glyph::LocationOn:
      return "M12 2C8.13 2 5 5.13 5 9c0 5.25 7 13 7 13s7-7.75 7-13c0-3.87-3.13-7-7-7zm0 9.5c-1.38 0-2.5-1.12-2.5-2.5s1."
             "12-2.5 2.5-2.5 2.5 1.12 2.5 2.5-1.12 2.5-2.5 2.5z";
    case Glyph::MoreVert:
      return "M12 8c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm0 2c-1.1 0-2 .9-2 2s.9 2 2 2 2-.9 2-2-.9-2-2-2zm0 6c-"
             "1.1 0-2 .9-2 2s.9 2 2 2 2-.9 2-2-.9-2-2-2z";
    case Glyph::Notes: return "M3 18h12v-2H3v2zM3 6v2h18V6H3zm0 7h18v-2H3v2z";
    case Glyph::Payments:
      return "M19 14V6c0-1.1-.9-2-2-2H3c-1.1 0-2 .9-2 2v8c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zm-9-1c-1.66 0-3-1.34-3-3s1."
             "34-3 3-3 3 1.34 3 3-1.34 3-3 3zm13-6v11c0 1.1-.9 2-2 2H4v-2h17V7h2z";
    case Glyph::Phone:
      return "M6.62 10.79c1.44 2.83 3.76 5.14 6.59 6.59l2.2-2.2c.27-.27.67-.36 1.02-.24 1.12.37 2.33.57 3.57.57.55 0 1 "
             ".45 1 1V20c0 .55-.45 1-1 1-9.39 0-17-7.61-17-17 0-.55.45-1 1-1h3.5c.55 0 1 .45 1 1 0 1.25.2 2.45.57 3.57."
             "11.35.03.74-.25 1.02l-2.2 2.2z";
    case Glyph::QrCodeScanner:
      return "M9.5 6.5v3h-3v-3h3M11 5H5v6h6V5zm-1.5 9.5v3h-3v-3h3M11 13H5v6h6v-6zm6.5-6.5v3h-3v-3h3M19 5h-6v6h6V5zm-6 "
             "8h1.5v1.5H13V13zm1.5 1.5H16V16h-1.5v-1.5zM16 13h1.5v1.5H16V13zm-3 3h1.5v1.5H13V16zm1.5 1.5H16V19h-1.5v-1.5z"
             "M16 16h1.5v1.5H16V16zm1.5-1.5H19V16h-1.5v-1.5zm0 3H19V19h-1.5v-1.5zM22 7h-2V4h-3V2h5v5zm0 15v-5h-2v3h-3v2h5z"
             "M2 22h5v-2H4v-3H2v5zM2 2v5h2V4h3V2H2z";
    case Glyph::Remove: return "M19 13H5v-2h14v2z";
    case Glyph::Share:
      return "M18 16.08c-.76 0-1.44.3-1.96.77L8.91 12.7c.05-.23.09-.46.09-.7s-.04-.47-.09-.7l7.05-4.11c.54.5 1.25.81 "
             "2.04.81 1.66 0 3-1.34 3-3s-1.34-3-3-3-3 1.34-3 3c0 .24.04.47.09.7L8.04 9.81C7.5 9.31 6.79 9 6 9c-1.66 0-3 "
             "1.34-3 3s1.34 3 3 3c.79 0 1.5-.31 2.04-.81l7.12 4.16c-.05.21-.08.43-.08.65 0 1.61 1.31 2.92 2.92 2.92 1.61 "
             "0 2.92-1.31 2.92-2.92s-1.31-2.92-2.92-2.92z";
    case Glyph::ShoppingBasket:
      return "M17.21 9l-4.38-6.56c-.19-.28-.51-.42-.83-.42-.32 0-.64.14-.83.43L6.79 9H2c-.55 0-1 .45-1 1 0 .09.01.18."
             "04.27l2.54 9.27c.23.84 1 1.46 1.92 1.46h13c.92 0 1.69-.62 1.93-1.46l2.54-9.27L23 10c0-.55-.45-1-1-1h-4.79z"
             "M9 9l3-4.4L15 9H9zm3 8c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2z";
    case Glyph::Bolt:
      return "M7 2v11h3v9l7-12h-4l4-8z";
    case Glyph::Category:
      return "M12 2l-5.5 9h11L12 2zM17.5 13c-2.49 0-4.5 2.01-4.5 4.5s2.01 4.5 4.5 4.5 4.5-2.01 4.5-4.5-2.01-4.5-4.5-4.5z"
             "M3 13.5h8v8H3v-8z";
    case Glyph::HomeWork:
      return "M1 11v10h5v-6h4v6h5V11L8 6 1 11zM10 3v1.97l7 5V11h2v2h-2v2h2v2h-2v4h6V3H10zm9 6h-2V7h2v2z";
    case Glyph::LocalShipping:
      return "M20 8h-3V4H3c-1.1 0-2 .9-2 2v11h2c0 1.66 1.34 3 3 3s3-1.34 3-3h6c0 1.66 1.34 3 3 3s3-1.34 3-3h2v-5l-3-4z"
             "M6 18.5c-.83 0-1.5-.67-1.5-1.5s.67-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 1.5-1.5 1.5zm13.5-9l1.96 2.5H17V9.5h2.5z"
             "m-1.5 9c-.83 0-1.5-.67-1.5-1.5s.67-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 1.5-1.5 1.5z";
    case Glyph::Today:
      return "M19 3h-1V1h-2v2H8V1H6v2H5c-1.11 0-1.99.9-1.99 2L3 19c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2z"
             "m0 16H5V8h14v11zM7 10h5v5H7v-5z";
    case Glyph::Bedtime:
      return "M12.34 2.02C6.59 1.82 2 6.42 2 12c0 5.52 4.48 10 10 10 3.71 0 6.93-2.02 8.66-5.02-7.51-.25-12.09-8.43"
             "-8.32-14.96z";
    case Glyph::Refresh:
      return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08"
             "c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case Glyph::Restore:
      return "M13 3c-4.97 0-9 4.03-9 9H1l3.89 3.89.07.14L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 7c-1.93 0-3.68"
             "-.79-4.94-2.06l-1.42 1.42C8.27 19.99 10.51 21 13 21c4.97 0 9-4.03 9-9s-4.03-9-9-9zm-1 5v5l4.28 2.54.72-1."
             "21-3.5-2.08V8H12z";
    case Glyph::Schedule:
      return "M11.99 2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 0-8-3.58"
             "-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8zm.5-13H11v6l5.25 3.15.75-1.23-4.5-2.67z";
    case Glyph::Warning:
      return "M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z";
    case Glyph::Label:
      return "M17.63 5.84C17.27 5.33 16.67 5 16 5L5 5.01C3.9 5.01 3 5.9 3 7v10c0 1.1.9 1.99 2 1.99L16 19c.67 0 "
             "1.27-.33 1.63-.84L22 12l-4.37-6.16z";
    case Glyph::Map:
      return "M20.5 3l-.16.03L15 5.1 9 3 3.36 4.9c-.21.07-.36.25-.36.48V20.5c0 .28.22.5.5.5l.16-.03L9 18.9l6 2.1 "
             "5.64-1.9c.21-.07.36-.25.36-.48V3.5c0-.28-.22-.5-.5-.5zM15 19l-6-2.11V5l6 2.11V19z";
    case Glyph::Person:
      return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case Glyph::Sms:
      return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM9 11H7V9h2v2zm4 0h-2V9h2v2zm4 "
             "0h-2V9h2v2z";
    case Glyph::Store:
      return "M20 4H4v2h16V4zm1 10v-2l-1-5H4l-1 5v2h1v6h10v-6h4v6h2v-6h1zm-9 4H6v-4h6v4z";
    case Glyph::Keyboard:
      return "M20 5H4c-1.1 0-1.99.9-1.99 2L2 17c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V7c0-1.1-.9-2-2-2zm-9 3h2v2h-2V8zm0 "
             "3h2v2h-2v-2zM8 8h2v2H8V8zm0 3h2v2H8v-2zm-1 2H5v-2h2v2zm0-3H5V8h2v2zm9 7H8v-2h8v2zm0-4h-2v-2h2v2zm0-3h-2V8h2v2zm3 "
             "3h-2v-2h2v2zm0-3h-2V8h2v2z";
    case Glyph::Backup:
      return "M19.35 10.04A7.49 7.49 0 0 0 12 4C9.11 4 6.6 5.64 5.35 8.04A5.994 5.994 0 0 0 0 14c0 3.31 2.69 6 6 6"
             "h13c2.76 0 5-2.24 5-5 0-2.64-2.05-4.78-4.65-4.96zM14 13v4h-4v-4H7l5-5 5 5h-3z";
    case Glyph::BrightnessAuto:
      return "M10.85 12.65h2.3L12 9l-1.15 3.65zM20 8.69V4h-4.69L12 .69 8.69 4H4v4.69L.69 12 4 15.31V20h4.69L12 23."
             "31 15.31 20H20v-4.69L23.31 12 20 8.69zM14.3 16l-.7-2h-3.2l-.7 2H7.8L11 7h2l3.2 9h-1.9z";
    case Glyph::DarkMode:
      return "M12 3a9 9 0 1 0 9 9c0-.46-.04-.92-.1-1.36a5.389 5.389 0 0 1-4.4 2.26 5.403 5.403 0 0 1-3.14-9.8c-.44"
             "-.06-.9-.1-1.36-.1z";
    case Glyph::DashboardCustomize: return "M3 3h8v8H3zm10 0h8v8h-8zM3 13h8v8H3zm15 0h-2v3h-3v2h3v3h2v-3h3v-2h-3z";
    case Glyph::Description:
      return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-"
             "2h8v2zm-3-5V3.5L18.5 9H13z";
    case Glyph::GridOn:
      return "M20 2H4c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM8 20H4v-4h4v4zm0-6H4v-4"
             "h4v4zm0-6H4V4h4v4zm6 12h-4v-4h4v4zm0-6h-4v-4h4v4zm0-6h-4V4h4v4zm6 12h-4v-4h4v4zm0-6h-4v-4h4v4zm0-6h-"
             "4V4h4v4z";
    case Glyph::Home: return "M10 20v-6h4v6h5v-8h3L12 3 2 12h3v8z";
    case Glyph::Image:
      return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 13.5l2.5 3.01L14.5"
             " 12l4.5 6H5l3.5-4.5z";
    case Glyph::LightMode:
      return "M12 7c-2.76 0-5 2.24-5 5s2.24 5 5 5 5-2.24 5-5-2.24-5-5-5zM2 13h2c.55 0 1-.45 1-1s-.45-1-1-1H2c-.55 "
             "0-1 .45-1 1s.45 1 1 1zm18 0h2c.55 0 1-.45 1-1s-.45-1-1-1h-2c-.55 0-1 .45-1 1s.45 1 1 1zM11 2v2c0 .55"
             ".45 1 1 1s1-.45 1-1V2c0-.55-.45-1-1-1s-1 .45-1 1zm0 18v2c0 .55.45 1 1 1s1-.45 1-1v-2c0-.55-.45-1-1-1"
             "s-1 .45-1 1zM5.99 4.58a.996.996 0 0 0-1.41 0 .996.996 0 0 0 0 1.41l1.06 1.06c.39.39 1.03.39 1.41 0s."
             "39-1.03 0-1.41L5.99 4.58zm12.37 12.37a.996.996 0 0 0-1.41 0 .996.996 0 0 0 0 1.41l1.06 1.06c.39.39 1"
             ".03.39 1.41 0a.996.996 0 0 0 0-1.41l-1.06-1.06zm1.06-10.96a.996.996 0 0 0 0-1.41.996.996 0 0 0-1.41 "
             "0l-1.06 1.06c-.39.39-.39 1.03 0 1.41s1.03.39 1.41 0l1.06-1.06zM7.05 18.36a.996.996 0 0 0 0-1.41.996."
             "996 0 0 0-1.41 0l-1.06 1.06c-.39.39-.39 1.03 0 1.41s1.03.39 1.41 0l1.06-1.06z";
    case Glyph::LocationCity:
      return "M15 11V5l-3-3-3 3v2H3v14h18V11h-6zm-8 8H5v-2h2v2zm0-4H5v-2h2v2zm0-4H5V9h2v2zm6 8h-2v-2h2v2zm0-4h-2v-"
             "2h2v2zm0-4h-2V9h2v2zm0-4h-2V5h2v2zm6 12h-2v-2h2v2zm0-4h-2v-2h2v2z";
    case Glyph::LockOutline:
      return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-"
             "1.1-.9-2-2-2zM9 6c0-1.66 1.34-3 3-3s3 1.34 3 3v2H9V6zm9 14H6V10h12v10zm-6-3c1.1 0 2-.9 2-2s-.9-2-2-2"
             "-2 .9-2 2 .9 2 2 2z";
    case Glyph::Message:
      return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm-2 12H6v-2h12v2zm0-3H6V9h1"
             "2v2zm0-3H6V6h12v2z";
    case Glyph::NotificationsActive:
      return "M7.58 4.08 6.15 2.65C3.75 4.48 2.17 7.3 2.03 10.5h2a8.445 8.445 0 0 1 3.55-6.42zm12.39 6.42h2c-.15-3"
             ".2-1.73-6.02-4.12-7.85l-1.42 1.43a8.495 8.495 0 0 1 3.54 6.42zM18 11c0-3.07-1.64-5.64-4.5-6.32V4c0-."
             "83-.67-1.5-1.5-1.5s-1.5.67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2v-5zm-6 11c.14 0 .27"
             "-.01.4-.04.65-.14 1.18-.58 1.44-1.18.1-.24.15-.5.15-.78h-4c.01 1.1.9 2 2.01 2z";
    case Glyph::Palette:
      return "M12 22C6.49 22 2 17.51 2 12S6.49 2 12 2s10 4.04 10 9c0 3.31-2.69 6-6 6h-1.77c-.28 0-.5.22-.5.5 0 .12"
             ".05.23.13.33.41.47.64 1.06.64 1.67A2.5 2.5 0 0 1 12 22zm0-18c-4.41 0-8 3.59-8 8s3.59 8 8 8c.28 0 .5-"
             ".22.5-.5a.54.54 0 0 0-.14-.35c-.41-.46-.63-1.05-.63-1.65a2.5 2.5 0 0 1 2.5-2.5H16c2.21 0 4-1.79 4-4 "
             "0-3.86-3.59-7-8-7zM5 11.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0zM8 7.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 "
             "0 -3 0zM13 7.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0zM16 11.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0z";
    case Glyph::PeopleAlt:
      return "M16.67 13.13C18.04 14.06 19 15.32 19 17v3h4v-3c0-2.18-3.57-3.47-6.33-3.87zM5 8a4 4 0 1 0 8 0a4 4 0 1"
             " 0 -8 0zM15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4c-.47 0-.91.1-1.33.24a5.98 5.98 0 0 1 0 7.52c.42.14.86.2"
             "4 1.33.24zm-6 1c-2.67 0-8 1.34-8 4v3h16v-3c0-2.66-5.33-4-8-4z";
    case Glyph::Percent:
      return "M7.5 11C9.43 11 11 9.43 11 7.5S9.43 4 7.5 4 4 5.57 4 7.5 5.57 11 7.5 11zm0-5C8.33 6 9 6.67 9 7.5S8.3"
             "3 9 7.5 9 6 8.33 6 7.5 6.67 6 7.5 6zM4.002 18.583 18.59 3.996l1.414 1.414L5.417 19.997zM16.5 13c-1.9"
             "3 0-3.5 1.57-3.5 3.5s1.57 3.5 3.5 3.5 3.5-1.57 3.5-3.5-1.57-3.5-3.5-3.5zm0 5c-.83 0-1.5-.67-1.5-1.5s"
             ".67-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 1.5-1.5 1.5z";
    case Glyph::PictureAsPdf:
      return "M20 2H8c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm-8.5 7.5c0 .83-.67 1.5-"
             "1.5 1.5H9v2H7.5V7H10c.83 0 1.5.67 1.5 1.5v1zm5 2c0 .83-.67 1.5-1.5 1.5h-2.5V7H15c.83 0 1.5.67 1.5 1."
             "5v3zm4-3H19v1h1.5V11H19v2h-1.5V7h3v1.5zM9 9.5h1v-1H9v1zM4 6H2v14c0 1.1.9 2 2 2h14v-2H4V6zm10 5.5h1v-"
             "3h-1v3z";
    case Glyph::Pin:
      return "M20 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2zM7.64 15H6.49v-4.5l-.9.6"
             "6-.58-.89L6.77 9h.87v6zm5.86 0H9.61v-1.02c1.07-1.07 1.77-1.77 2.13-2.15.4-.42.54-.69.54-1.06 0-.4-.3"
             "1-.72-.81-.72-.52 0-.8.39-.9.72l-1.01-.42c.01-.02.18-.76 1-1.15.69-.33 1.48-.2 1.95.03.86.44.91 1.24"
             ".91 1.48 0 .64-.31 1.26-.92 1.86-.25.25-.72.71-1.4 1.39l.03.05h2.37V15zm5.25-.85c-.08.13-.56.85-1.76"
             ".85-.04 0-1.6.08-2.05-1.51l1.03-.41c.03.1.19.86 1.02.86.41 0 .89-.28.89-.77 0-.55-.48-.79-1.04-.79h-"
             ".5v-1h.46c.33 0 .88-.14.88-.72 0-.39-.31-.65-.75-.65-.5 0-.74.32-.85.64l-.99-.41C15.2 9.9 15.68 9 16"
             ".94 9c1.09 0 1.54.64 1.62.75.33.5.28 1.16.02 1.57-.15.22-.32.38-.52.48v.07c.28.11.51.28.68.52.37.52."
             "33 1.27.01 1.76z";
    case Glyph::Signpost: return "M13 10h5l3-3-3-3h-5V2h-2v2H4v6h7v2H6l-3 3 3 3h5v4h2v-4h7v-6h-7z";
    case Glyph::Storefront:
      return "m21.9 8.89-1.05-4.37c-.22-.9-1-1.52-1.91-1.52H5.05c-.9 0-1.69.63-1.9 1.52L2.1 8.89c-.24 1.02-.02 2.0"
             "6.62 2.88.08.11.19.19.28.29V19c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2v-6.94c.09-.09.2-.18.28-.28.64-.82.87-"
             "1.87.62-2.89zm-2.99-3.9 1.05 4.37c.1.42.01.84-.25 1.17-.14.18-.44.47-.94.47-.61 0-1.14-.49-1.21-1.14"
             "L16.98 5l1.93-.01zM13 5h1.96l.54 4.52c.05.39-.07.78-.33 1.07-.22.26-.54.41-.95.41-.67 0-1.22-.59-1.2"
             "2-1.31V5zM8.49 9.52 9.04 5H11v4.69c0 .72-.55 1.31-1.29 1.31-.34 0-.65-.15-.89-.41a1.42 1.42 0 0 1-.3"
             "3-1.07zm-4.45-.16L5.05 5h1.97l-.58 4.86c-.08.65-.6 1.14-1.21 1.14-.49 0-.8-.29-.93-.47-.27-.32-.36-."
             "75-.26-1.17zM5 19v-6.03c.08.01.15.03.23.03.87 0 1.66-.36 2.24-.95.6.6 1.4.95 2.31.95.87 0 1.65-.36 2"
             ".23-.93.59.57 1.39.93 2.29.93.84 0 1.64-.35 2.24-.95.58.59 1.37.95 2.24.95.08 0 .15-.02.23-.03V19H5z";
    case Glyph::Upload: return "M5 20h14v-2H5v2zm0-10h4v6h6v-6h4l-7-7-7 7z";
    case Glyph::UploadFile:
      return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm4 18H6V4h7v5h5v11zM8 1"
             "5.01l1.41 1.41L11 14.84V19h2v-4.16l1.59 1.59L16 15.01 12.01 11z";
    case Glyph::VerifiedUser:
      return "M12 1 3 5v6c0 5.55 3.84 10.74 9 12 5.16-1.26 9-6.45 9-12V5l-9-4zm-2 16-4-4 1.41-1.41L10 14.17l6.59-6"
             ".59L18 9l-8 8z";
    case Glyph::Work:
      return "M20 6h-4V4c0-1.11-.89-2-2-2h-4c-1.11 0-2 .89-2 2v2H4c-1.11 0-1.99.89-1.99 2L2 19c0 1.11.89 2 2 2h16c"
             "1.11 0 2-.89 2-2V8c0-1.11-.89-2-2-2zm-6 0h-4V4h4v2z";
    case Glyph::MarkEmailRead:
      return "M12 19c0-3.87 3.13-7 7-7 1.08 0 2.09.25 3 .68V6c0-1.1-.9-2-2-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h8.08"
             "c-.05-.33-.08-.66-.08-1zM4 6l8 5 8-5v2l-8 5-8-5V6zm13.34 16l-3.54-3.54 1.41-1.41 2.12 2.12 4.24-4.24L23 "
             "16.34 17.34 22z";
    case Glyph::MarkEmailUnread:
      return "M22 8.98V18c0 1.1-.9 2-2 2H4c-1.1 0-2-.9-2-2V6c0-1.1.9-2 2-2h10.1c-.06.32-.1.66-.1 1 0 1.48.65 2.79 "
             "1.67 3.71L12 11 4 6v2l8 5 5.3-3.32c.54.2 1.1.32 1.7.32 1.13 0 2.16-.39 3-1.02zM16 5c0 1.66 1.34 3 3 3s3-"
             "1.34 3-3-1.34-3-3-3-3 1.34-3 3z";
    case Glyph::NotificationsNone:
      return "M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-1.5-1.5-1.5s-1"
             ".5.67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2zm-2 1H8v-6c0-2.48 1.51-4.5 4-4.5s4 2.02 4 "
             "4.5v6z";
    case Glyph::Send: return "M2.01 21L23 12 2.01 3 2 10l15 2-15 2z";
    case Glyph::ZoomIn:
      return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 16c1"
             ".61 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 "
             "7.01 14 9.5 11.99 14 9.5 14zm2.5-4h-2v2H9v-2H7V9h2V7h1v2h2v1z";
  }
  // Reached only for a value that no case above lists.
  return "";
}

// A reader of the SVG path subset the outlines use: M L H V C S A Z, absolute and relative.
class PathReader {
 public:
  // Holds a view, not a copy, so the text must outlive read(). i_ is the read position within it
  // and only moves forward.
  explicit PathReader(std::string_view text) : s_(text) {}

  // Reads one command per pass. A letter sets the command, and numbers with no letter before them
  // repeat the last one, as SVG allows, so "l1 2 3 4" draws two lines. cur is the pen position,
  // start is the first point of the current subpath (used by Z), and lastCtrl is the second
  // control point of the last curve (used by S).
  QPainterPath read() {
    QPainterPath path;
    // With winding fill, a hole in an outline shows only where its subpath runs in the opposite
    // direction to the shape around it.
    path.setFillRule(Qt::WindingFill);
    char cmd = 0;
    QPointF cur, start, lastCtrl;
    char lastCmd = 0;
    // The comma operator skips separators first and then tests for the end, so trailing spaces or
    // commas end the loop.
    while (skip(), i_ < s_.size()) {
      if (std::isalpha(static_cast<unsigned char>(s_[i_]))) cmd = s_[i_++];
      // The letter's case decides relative or absolute, so both cases share one branch. Relative
      // points are added to cur and absolute ones to the origin. H and V use cur directly because
      // each changes only one coordinate.
      const bool rel = std::islower(static_cast<unsigned char>(cmd));
      const QPointF base = rel ? cur : QPointF();
      switch (std::toupper(static_cast<unsigned char>(cmd))) {
        case 'M': {
          cur = base + point();
          start = cur;
          path.moveTo(cur);
          // In SVG, further coordinate pairs after a moveto are lines of the same case.
          cmd = rel ? 'l' : 'L';  // further pairs are lines
          break;
        }
        case 'L': cur = base + point(); path.lineTo(cur); break;
        case 'H': cur.setX((rel ? cur.x() : 0) + number()); path.lineTo(cur); break;
        case 'V': cur.setY((rel ? cur.y() : 0) + number()); path.lineTo(cur); break;
        case 'C': {
          // All three points of a relative curve count from the same cur, the point before the
          // command, not from each other.
          const QPointF c1 = base + point(), c2 = base + point(), end = base + point();
          path.cubicTo(c1, c2, end);
          lastCtrl = c2;
          cur = end;
          break;
        }
        case 'S': {
          const char prev = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCmd)));
          // The first control point mirrors the previous curve's second one about the current
          // point. For example, cur (10,10) and lastCtrl (8,6) give (12,14). After any command
          // other than C or S, it is the current point itself.
          const QPointF c1 = (prev == 'C' || prev == 'S') ? 2 * cur - lastCtrl : cur;
          const QPointF c2 = base + point(), end = base + point();
          path.cubicTo(c1, c2, end);
          lastCtrl = c2;
          cur = end;
          break;
        }
        case 'A': {
          // Arc arguments come in SVG order: radii, x-axis rotation in degrees, the large-arc and
          // sweep flags, then the end point.
          const double rx = number(), ry = number(), rotation = number();
          const bool large = flag(), sweep = flag();
          const QPointF end = base + point();
          arcTo(path, cur, end, rx, ry, rotation, large, sweep);
          cur = end;
          break;
        }
        case 'Z':
          path.closeSubpath();
          // Z returns the pen to the subpath's start, so a following relative command counts from
          // there.
          cur = start;
          break;
        default:
          return path;  // not in the subset: stop rather than loop
      }
      // Kept for S, which needs to know whether the command before it drew a curve. After M this
      // holds the L or l it was turned into.
      lastCmd = cmd;
    }
    return path;
  }

 private:
  // An elliptical arc from `from` to `to`, worked out into its centre and angles as SVG
  // prescribes (radii too small for the chord grow until they reach it).
  static void arcTo(QPainterPath& path, QPointF from, QPointF to, double rx, double ry, double rotationDeg,
                    bool large, bool sweep) {
    // Only the radii's magnitudes count. A zero-length arc draws nothing, and a zero radius
    // becomes a straight line to the end point.
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (from == to) return;
    if (rx == 0 || ry == 0) {
      path.lineTo(to);
      return;
    }
    const double phi = qDegreesToRadians(rotationDeg);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, turned by -phi into the ellipse's own axes. (x1, y1) is the start point
    // relative to the chord's midpoint in that frame.
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    // Above 1, the ellipse cannot span the chord, so both radii grow by sqrt(grow) until it just
    // does. Example: from (0,0) to (2,0) with radii 0.5 gives x1 = -1 and grow = 4, so the radii
    // become 1.
    const double grow = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (grow > 1) {
      rx *= std::sqrt(grow);
      ry *= std::sqrt(grow);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // k scales the offset from the chord's midpoint to the centre. After growth, rounding can
    // leave num a hair below zero, hence the clamp. In the example, num is 1-0-1 = 0, so k is 0
    // and the centre is the midpoint.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Of the two centres that fit both points, this sign rule picks the one the flags ask for.
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    // The centre is turned back by phi and moved from the midpoint frame into the path's own
    // coordinates. In the example it is (1, 0).
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;
    // The start and end points' angles on the ellipse's unit circle. The span is wrapped to be
    // positive when sweep is set and negative otherwise. In the example, start is pi and the end
    // is 0, so the span of -pi becomes pi with sweep 1: the half circle through (1, -1).
    const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double span = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - start;
    if (sweep && span < 0) span += 2 * M_PI;
    if (!sweep && span > 0) span -= 2 * M_PI;
    // Drawn on an upright ellipse around the origin, then turned and moved into place. Qt counts
    // angles counter-clockwise on screen, SVG clockwise.
    QPainterPath arc;
    // The point on the upright ellipse at the start angle, in SVG's parametric form (rx cos t, ry
    // sin t).
    arc.moveTo(rx * std::cos(start), ry * std::sin(start));
    // The angles are negated and given in degrees, so Qt's arc begins exactly at the point moveTo
    // placed.
    arc.arcTo(QRectF(-rx, -ry, 2 * rx, 2 * ry), -qRadiansToDegrees(start), -qRadiansToDegrees(span));
    QTransform place;
    place.translate(cx, cy);
    // With translate applied before rotate on the matrix, each point is turned about the origin
    // first and then moved to the centre.
    place.rotate(rotationDeg);
    const QPainterPath placed = place.map(arc);
    // Element 0 is the arc's own moveTo. Starting at 1 appends the arc to the current subpath
    // instead of opening a new one, so a later Z still closes the whole outline. A curve is stored
    // as a CurveToElement followed by two data elements holding the second control point and the
    // end point.
    for (int i = 1; i < placed.elementCount(); ++i) {
      const QPainterPath::Element e = placed.elementAt(i);
      if (e.type == QPainterPath::CurveToElement) {
        const QPainterPath::Element c2 = placed.elementAt(i + 1), end = placed.elementAt(i + 2);
        path.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
        i += 2;
      } else {
        path.lineTo(QPointF(e.x, e.y));
      }
    }
  }
  // One flag of an arc: a single 0 or 1, which may stand against the next number.
  bool flag() {
    skip();
    // Any character other than '1' reads as false and is still consumed.
    return i_ < s_.size() && s_[i_++] == '1';
  }
  // Only spaces and commas count as separators.
  void skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == ',')) ++i_;
  }
  // Reads an optional sign, digits and at most one point, so a second point starts the next
  // number: ".5.5" reads as 0.5 then 0.5. A sign is only taken at the start, so "2-3" reads as 2
  // then -3. No exponent is read.
  double number() {
    skip();
    std::size_t j = i_;
    if (j < s_.size() && (s_[j] == '-' || s_[j] == '+')) ++j;
    bool dot = false;
    while (j < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[j])) || (s_[j] == '.' && !dot))) {
      if (s_[j] == '.') dot = true;
      ++j;
    }
    // from_chars reads a point whatever the locale (strtod would stop at it under a Turkish
    // one); it takes no "+".
    const std::size_t from = i_ < j && s_[i_] == '+' ? i_ + 1 : i_;
    double v = 0;
    // If no number is found there, from_chars leaves v at 0.
    std::from_chars(s_.data() + from, s_.data() + j, v);
    i_ = j;
    return v;
  }
  QPointF point() {
    const double x = number();
    const double y = number();
    return {x, y};
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Draws a glyph as a vector at whatever size Qt asks for and reads its colour again at every
// paint, so an icon bound to a palette role or scheme field shows the current colour each time it
// is drawn.
class GlyphEngine : public QIconEngine {
 public:
  GlyphEngine(Glyph glyph, QColor color, QPalette::ColorRole role = QPalette::WindowText,
              QRgb theme::ColorScheme::* schemeRole = nullptr)
      : glyph_(glyph), color_(color), role_(role), schemeRole_(schemeRole) {}
  // The colour is chosen in this order: a valid fixed colour, then the field schemeRole points at
  // in the scheme kit::schemeOf(nullptr) returns, then the palette role. Only the palette path
  // uses the mode to choose a colour group.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor c;
    if (color_.isValid()) {
      c = color_;
    } else if (schemeRole_) {
      c = QColor::fromRgba(kit::schemeOf(nullptr).*schemeRole_);
    } else {
      // A disabled control's label takes the palette's disabled colour: the icon beside it too.
      c = QGuiApplication::palette().color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, role_);
      // Set to Normal so the palette's disabled colour is not faded a second time below. Fixed and
      // scheme colours are instead drawn at 38% opacity when disabled.
      mode = QIcon::Normal;
    }
    if (mode == QIcon::Disabled) c.setAlphaF(0.38f);
    paintGlyph(*painter, glyph_, rect, c);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Paints the same vector glyph onto a transparent pixmap of the requested size, so the pixmap
    // matches what paint() draws into a rect.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // QIcon copies its engine through clone(), so every field has to be passed on here or a copied
  // icon would lose its colour source.
  QIconEngine* clone() const override { return new GlyphEngine(glyph_, color_, role_, schemeRole_); }

 private:
  Glyph glyph_;
  QColor color_;
  QPalette::ColorRole role_;
  // Names one QRgb field of theme::ColorScheme, not a colour, and is null when unused. The field's
  // value is looked up fresh at each paint.
  QRgb theme::ColorScheme::* schemeRole_;
};

}  // namespace

// Parses any SVG path text within the subset PathReader reads, not only the glyph outlines.
QPainterPath svgPath(std::string_view data) { return PathReader(data).read(); }

// Each glyph is parsed on first use and kept in a function-local static hash keyed by the enum
// value. Later calls return the cached path without parsing again.
const QPainterPath& glyphPath(Glyph glyph) {
  static QHash<int, QPainterPath> cache;
  auto it = cache.find(static_cast<int>(glyph));
  if (it == cache.end()) it = cache.insert(static_cast<int>(glyph), svgPath(glyphData(glyph)));
  return *it;
}

// Paths are drawn on a 24-unit grid scaled into box, so a 48×48 box scales by 2. The pen is set
// after scaling, so strokeWidth is in grid units too: 1.5 draws 3 pixels wide in that box. save()
// and restore() return the caller's transform, pen, brush and hints unchanged.
void paintPath24(QPainter& painter, const QPainterPath& path, const QRectF& box, const QColor& color,
                 qreal strokeWidth, bool fill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  // A width of zero or less draws no outline, only the fill if fill is set.
  if (strokeWidth > 0)
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  else
    painter.setPen(Qt::NoPen);
  painter.setBrush(fill ? QBrush(color) : QBrush());
  painter.drawPath(path);
  painter.restore();
}

// A storefront drawn as lines on the same 24-unit grid. It has a closed awning from y 9 up to 4, a
// body that runs down, across and back up, and a door rectangle. The body is left open at the top,
// so a stroke draws no line across it where the awning's lower edge already lies.
QPainterPath storefrontLinePath() {
  QPainterPath p;
  p.moveTo(3, 9);
  p.lineTo(4.5, 4);
  p.lineTo(19.5, 4);
  p.lineTo(21, 9);
  p.closeSubpath();
  p.moveTo(4.5, 9);
  p.lineTo(4.5, 20);
  p.lineTo(19.5, 20);
  p.lineTo(19.5, 9);
  p.addRect(9.5, 13.5, 5, 6.5);
  return p;
}

// Fills the cached outline in color with no pen.
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color) {
  paintPath24(painter, glyphPath(glyph), box, color, 0, true);
}

// The colour is fixed, so this icon does not follow the palette or scheme.
QIcon glyphIcon(Glyph glyph, const QColor& color) { return QIcon(new GlyphEngine(glyph, color)); }

// QColor() is invalid, so the engine falls back to the palette role at each paint, using its
// disabled group when the icon is disabled.
QIcon glyphIcon(Glyph glyph, QPalette::ColorRole role) { return QIcon(new GlyphEngine(glyph, QColor(), role)); }

QIcon glyphIcon(Glyph glyph, QRgb theme::ColorScheme::* schemeRole) {
  // WindowText only fills the argument. With schemeRole set, the engine reads the scheme and never
  // the palette.
  return QIcon(new GlyphEngine(glyph, QColor(), QPalette::WindowText, schemeRole));
}

// Recolours any icon. It is rendered into an offscreen pixmap, and SourceIn then fills that pixmap
// with color only where the icon has coverage, keeping the icon's alpha and dropping its own
// colours. A null icon or an empty box draws nothing.
void paintTintedIcon(QPainter& painter, const QIcon& icon, const QRect& box, const QColor& color) {
  if (icon.isNull() || box.isEmpty()) return;
  // The pixmap is made at the target's device pixel ratio so it stays sharp on dense screens. A
  // 20×20 box at ratio 2 gets 40×40 pixels, while setDevicePixelRatio keeps painting in 20×20
  // logical units. With no device, the ratio is 1.
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QPixmap pm(box.size() * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  {
    QPainter p(&pm);
    icon.paint(&p, QRect(QPoint(0, 0), box.size()));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRect(QPoint(0, 0), box.size()), color);
  }
  painter.drawPixmap(box.topLeft(), pm);
}

}  // namespace zentrova
