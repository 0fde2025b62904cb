# JUCE's modules are compiled once into one static library, brivel_juce.
# Only the modules the engine and its editor use are built; nothing that needs
# the network or a web view.
find_package(JUCE CONFIG REQUIRED)

set(BRIVEL_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics
    juce_gui_basics juce_gui_extra)

# A game's level tool takes the library as the engine build made it.
if(BRIVEL_ENGINE_BUILD)
  add_library(brivel_juce STATIC IMPORTED)
  set_target_properties(brivel_juce PROPERTIES IMPORTED_LOCATION ${BRIVEL_LIB_brivel_juce})
  set(juce_scope INTERFACE)
else()
  add_library(brivel_juce STATIC)
  set(juce_scope PUBLIC)
endif()
set(juce_defs
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_STANDALONE_APPLICATION=0 JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_XRANDR=1 JUCE_USE_XINERAMA=1 JUCE_USE_XCURSOR=1
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_MODAL_LOOPS_PERMITTED=1
  )
foreach(m ${BRIVEL_JUCE_MODULES})
  list(APPEND juce_defs JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_compile_definitions(brivel_juce ${juce_scope} ${juce_defs})
# JUCE's modules are compiled with DEBUG/_DEBUG in Debug builds, and its headers
# check that every user agrees on the build mode: users get the same pair.
target_compile_definitions(brivel_juce ${juce_scope} "$<$<CONFIG:Debug>:DEBUG=1;_DEBUG=1>")
if(NOT BRIVEL_ENGINE_BUILD)
  target_link_libraries(brivel_juce PRIVATE ${BRIVEL_JUCE_MODULES})
endif()
foreach(m ${BRIVEL_JUCE_MODULES})
  target_include_directories(brivel_juce SYSTEM ${juce_scope}
    $<TARGET_PROPERTY:${m},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
# The module targets carry their sources; link their system libraries by hand so
# the sources are compiled once, here, and not again in every consumer.
pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET freetype2 libpng libjpeg)
target_link_libraries(brivel_juce ${juce_scope} PkgConfig::JUCE_SYS z rt dl Threads::Threads)
if(NOT BRIVEL_ENGINE_BUILD)
  set_target_properties(brivel_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(brivel_juce PRIVATE -w)
  # In the sanitizer build JUCE keeps AddressSanitizer, so every heap access
  # through it is checked and no uninstrumented code meets ours, but not the
  # undefined-behaviour checks nor the fuzzers' coverage: no fuzz target
  # reaches the editor's library, we never change its code, and the two took
  # over half of its compile (its GUI module is the longest file of the build).
  if(BRIVEL_SANITIZE OR BRIVEL_BUILD_FUZZ)
    target_compile_options(brivel_juce PRIVATE -fno-sanitize=undefined)
  endif()
  if(BRIVEL_BUILD_FUZZ)
    target_compile_options(brivel_juce PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endif()
