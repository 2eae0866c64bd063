# Shared compile settings for every Zentrova target.
function(zentrova_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                         -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual)
  if(ZENTROVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
                             QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

# A layer library whose sources are every .cpp below `dir`.
function(zentrova_layer_library name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  zentrova_target_settings(${name})
endfunction()

# Precompiled headers: the Qt and standard headers most sources include, compiled once per family
# of targets and reused by the rest of it. GCC takes a precompiled header only where every macro it
# saw is defined alike, so a family is the targets whose flags are a superset of its first one's:
# zentrova_platform for the application, its tools and benchmarks; zentrova_test_support for the
# tests (adds Google Test).
option(ZENTROVA_PCH "Precompile the common Qt and standard headers" ON)
set(ZENTROVA_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <stdexcept>
  <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QEvent> <QFile> <QHash>
  <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QColor> <QFont> <QImage> <QKeyEvent> <QMouseEvent> <QPainter> <QPainterPath> <QPixmap>
  <QAbstractButton> <QApplication> <QComboBox> <QHBoxLayout> <QLabel> <QLineEdit> <QListView>
  <QPushButton> <QScrollArea> <QStackedWidget> <QTableView> <QVBoxLayout> <QWidget>)

# `target` compiles with the precompiled headers of `family` (a target that made its own).
function(zentrova_reuse_pch target family)
  if(ZENTROVA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${family})
  endif()
endfunction()
