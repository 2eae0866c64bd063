# Shared compile settings for every Zentrova target.
function(zentrova_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                         -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual)
  if(ZENTROVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
                             QT_NO_CAST_FROM_BYTEARRAY)
  if(ZENTROVA_UNITY_EVERYWHERE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZENTROVA_UNITY_BATCH})
  endif()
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

# Unity builds: a target's sources compiled in batches of ZENTROVA_UNITY_BATCH, one compiler run
# each. Most of a small source's compile goes to loading the precompiled headers and parsing the
# project headers it shares with its neighbours; a batch pays that once. A source whose
# file-local names (anonymous namespace, statics) clash with a neighbour's, or whose classes
# hold file-local types, is compiled alone: `zentrova_unity(target SOLO file...)`.
# ZENTROVA_UNITY_EVERYWHERE turns it on for every target (to find the clashes left).
option(ZENTROVA_UNITY "Compile in batches the targets that allow it" ON)
option(ZENTROVA_UNITY_EVERYWHERE "Compile every target in batches" OFF)
set(ZENTROVA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
function(zentrova_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 _unity "" "" "SOLO")
  if(NOT ZENTROVA_UNITY AND NOT ZENTROVA_UNITY_EVERYWHERE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZENTROVA_UNITY_BATCH})
  if(_unity_SOLO)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_paths "")
    foreach(_file IN LISTS _unity_SOLO)
      cmake_path(ABSOLUTE_PATH _file BASE_DIRECTORY "${_dir}" NORMALIZE)
      list(APPEND _paths "${_file}")
    endforeach()
    set_source_files_properties(${_paths} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
