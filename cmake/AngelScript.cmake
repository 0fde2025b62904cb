# AngelScript and the add-ons the engine uses, compiled in this build from
# Debian's source package with our own patches (docs/angelscript.md), as two
# static libraries: brivel_angelscript and brivel_angelscript_addons.
#
# tools/setup.sh unpacks the source package once, outside the tracked tree;
# every build dir copies it into its own tree, applies the patches listed in
# cmake/angelscript/patches/series, in order, and compiles the copy with that
# build dir's flags, the sanitizers' among them. This file is included after
# the global compile options, so they apply to the library too.

set(BRIVEL_AS_DIR ${CMAKE_SOURCE_DIR}/cmake/angelscript)
file(STRINGS ${BRIVEL_AS_DIR}/version BRIVEL_AS_VERSION LIMIT_COUNT 1)
string(STRIP "${BRIVEL_AS_VERSION}" BRIVEL_AS_VERSION)

# The add-ons the engine registers or includes, each a folder of add_on/.
set(BRIVEL_AS_ADDONS scriptany scriptarray scriptbuilder scripthandle scriptmath scriptstdstring)

# The patched copy of a build dir: angelscript/include, angelscript/source and
# the add-on folders, as in the source package.
set(BRIVEL_AS_COPY ${CMAKE_BINARY_DIR}/angelscript)
if(BRIVEL_ENGINE_BUILD)
  set(BRIVEL_AS_COPY ${BRIVEL_ENGINE_BUILD}/angelscript)
endif()
set(BRIVEL_AS_INCLUDES ${BRIVEL_AS_COPY}/angelscript/include)
foreach(addon ${BRIVEL_AS_ADDONS})
  list(APPEND BRIVEL_AS_INCLUDES ${BRIVEL_AS_COPY}/add_on/${addon})
endforeach()

# Where tools/setup.sh unpacked the source package (the same rule as there).
function(brivel_as_default_source out)
  if(NOT "$ENV{BRIVEL_ANGELSCRIPT_SOURCE}" STREQUAL "")
    set(dir "$ENV{BRIVEL_ANGELSCRIPT_SOURCE}")
  elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(dir "$ENV{XDG_CACHE_HOME}/brivel/angelscript-${BRIVEL_AS_VERSION}")
  else()
    set(dir "$ENV{HOME}/.cache/brivel/angelscript-${BRIVEL_AS_VERSION}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Copies the source package's files into the build dir and applies the
# series. Only files whose text changed are rewritten, so a changed patch
# recompiles only what it touches, and a removed one brings the original back.
function(brivel_as_prepare source)
  set(series ${BRIVEL_AS_DIR}/patches/series)
  file(STRINGS ${series} lines)
  set(patches)
  set(stamp "${BRIVEL_AS_VERSION}\n${source}\n")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    set(patch ${BRIVEL_AS_DIR}/patches/${line})
    if(NOT EXISTS ${patch})
      message(FATAL_ERROR "cmake/angelscript/patches/series names ${line}, which is not there")
    endif()
    file(SHA256 ${patch} sum)
    string(APPEND stamp "${line} ${sum}\n")
    list(APPEND patches ${patch})
  endforeach()
  # A changed series, patch or source package configures the build dir again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${BRIVEL_AS_DIR}/version ${series} ${patches} ${source}/.brivel-source)

  set(stamp_file ${BRIVEL_AS_COPY}.stamp)
  if(EXISTS ${stamp_file})
    file(READ ${stamp_file} old)
    if(old STREQUAL stamp)
      return()
    endif()
  endif()

  set(staging ${BRIVEL_AS_COPY}.staging)
  file(REMOVE_RECURSE ${staging})
  set(dirs angelscript/include angelscript/source)
  foreach(addon ${BRIVEL_AS_ADDONS})
    list(APPEND dirs add_on/${addon})
  endforeach()
  foreach(dir ${dirs})
    get_filename_component(parent ${staging}/${dir} DIRECTORY)
    file(COPY ${source}/${dir} DESTINATION ${parent})
  endforeach()
  find_program(BRIVEL_PATCH patch REQUIRED)
  foreach(patch ${patches})
    execute_process(COMMAND ${BRIVEL_PATCH} -p1 --batch --forward --silent -d ${staging} -i ${patch}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
      message(FATAL_ERROR "AngelScript: ${patch} does not apply to ${source}:\n${out}")
    endif()
  endforeach()

  file(GLOB_RECURSE staged RELATIVE ${staging} ${staging}/*)
  file(GLOB_RECURSE copied RELATIVE ${BRIVEL_AS_COPY} ${BRIVEL_AS_COPY}/*)
  foreach(f ${copied})
    if(NOT f IN_LIST staged)
      file(REMOVE ${BRIVEL_AS_COPY}/${f})
    endif()
  endforeach()
  foreach(f ${staged})
    set(to ${BRIVEL_AS_COPY}/${f})
    if(EXISTS ${to})
      file(SHA256 ${staging}/${f} new)
      file(SHA256 ${to} old)
      if(new STREQUAL old)
        continue()
      endif()
    endif()
    get_filename_component(dir ${to} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${staging}/${f} ${to})
    # Newer than any object built from the file's old text.
    file(TOUCH ${to})
  endforeach()
  file(REMOVE_RECURSE ${staging})
  file(WRITE ${stamp_file} "${stamp}")
  list(LENGTH patches count)
  message(STATUS "AngelScript ${BRIVEL_AS_VERSION}: ${count} patches applied in ${BRIVEL_AS_COPY}")
endfunction()

if(BRIVEL_ENGINE_BUILD)
  # A game's level tool takes the libraries as the engine build made them.
  foreach(lib brivel_angelscript brivel_angelscript_addons)
    add_library(${lib} STATIC IMPORTED)
    set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION ${BRIVEL_LIB_${lib}})
  endforeach()
  set(as_scope INTERFACE)
else()
  set(BRIVEL_ANGELSCRIPT_SOURCE "" CACHE PATH
      "The unpacked AngelScript source package (empty: where tools/setup.sh puts it)")
  set(source "${BRIVEL_ANGELSCRIPT_SOURCE}")
  if(source STREQUAL "")
    brivel_as_default_source(source)
  endif()
  set(marker "")
  if(EXISTS ${source}/.brivel-source)
    file(STRINGS ${source}/.brivel-source marker LIMIT_COUNT 1)
  endif()
  if(NOT marker STREQUAL BRIVEL_AS_VERSION)
    message(FATAL_ERROR "AngelScript ${BRIVEL_AS_VERSION} source not found in ${source}: run tools/setup.sh "
                        "(or point BRIVEL_ANGELSCRIPT_SOURCE at the unpacked source package)")
  endif()
  brivel_as_prepare(${source})

  # The library itself, with the one native calling convention this build
  # targets (x86_64, System V, gcc-compatible compilers).
  file(GLOB as_srcs ${BRIVEL_AS_COPY}/angelscript/source/*.cpp)
  list(FILTER as_srcs EXCLUDE REGEX "/as_callfunc_[^/]*\\.cpp$")
  add_library(brivel_angelscript STATIC ${as_srcs} ${BRIVEL_AS_COPY}/angelscript/source/as_callfunc_x64_gcc.cpp)
  set(addon_srcs)
  foreach(addon ${BRIVEL_AS_ADDONS})
    file(GLOB srcs ${BRIVEL_AS_COPY}/add_on/${addon}/*.cpp)
    list(APPEND addon_srcs ${srcs})
  endforeach()
  # The complex-number type is not registered.
  list(FILTER addon_srcs EXCLUDE REGEX "/scriptmathcomplex\\.cpp$")
  add_library(brivel_angelscript_addons STATIC ${addon_srcs})
  set(as_scope PUBLIC)

  foreach(lib brivel_angelscript brivel_angelscript_addons)
    # Built as the source package builds it: the library's own asserts stay on
    # (no NDEBUG), strict aliasing off as its own makefile has it, and no
    # warnings of its own in our output.
    target_compile_options(${lib} PRIVATE -UNDEBUG -fno-strict-aliasing -w)
  endforeach()
endif()

target_include_directories(brivel_angelscript SYSTEM ${as_scope} ${BRIVEL_AS_COPY}/angelscript/include)
target_compile_definitions(brivel_angelscript ${as_scope} AS_USE_NAMESPACE)
target_link_libraries(brivel_angelscript ${as_scope} Threads::Threads)
target_include_directories(brivel_angelscript_addons SYSTEM ${as_scope} ${BRIVEL_AS_INCLUDES})
target_link_libraries(brivel_angelscript_addons ${as_scope} brivel_angelscript)
