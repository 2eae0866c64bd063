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
