# AngelScript and the add-ons the engine uses, compiled in this build from
# Debian's source package with our own patches (docs/angelscript.md), as two
# static libraries: brivel_angelscript and brivel_angelscript_addons.
#
# tools/setup.sh unpacks the source package once, outside the tracked tree;
# every build dir copies it into its own tree, applies the patches listed in
# cmake/angelscript/patches/series, in order, and compiles the copy with that
# build dir's flags, the sanitizers' among them. Once made, the copy is all the
# build dir needs: it configures again without the source package, until the
# version, the series or a patch changes. This file is included after the
# global compile options, so they apply to the library too.

set(BRIVEL_AS_DIR ${CMAKE_CURRENT_LIST_DIR}/angelscript)
set(BRIVEL_AS_SETUP ${CMAKE_CURRENT_LIST_DIR}/../tools/setup.sh)
# The upstream version; any Debian revision of it will do.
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

# Where the source package is, by tools/setup.sh's own rule (the calling
# user's cache under sudo, XDG_CACHE_HOME, BRIVEL_ANGELSCRIPT_SOURCE), so the
# set-up and the build never look in two places.
function(brivel_as_setup_source out)
  execute_process(COMMAND bash ${BRIVEL_AS_SETUP} --print-angelscript-dir RESULT_VARIABLE failed
                  OUTPUT_VARIABLE dir ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR dir STREQUAL "")
    message(FATAL_ERROR "AngelScript: tools/setup.sh --print-angelscript-dir failed: ${err}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# The Debian version of the angelscript source package unpacked in dir, when
# it is a revision of BRIVEL_AS_VERSION (2.35.1+ds-3, 2.35.1+ds-3+deb12u1);
# otherwise empty.
function(brivel_as_package_version dir out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS ${dir}/debian/changelog)
    return()
  endif()
  file(STRINGS ${dir}/debian/changelog first LIMIT_COUNT 1)
  if(NOT first MATCHES "^angelscript \\(([^)]+)\\)")
    return()
  endif()
  set(version ${CMAKE_MATCH_1})
  string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
  string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
  string(FIND "${upstream}" "${BRIVEL_AS_VERSION}+" repack)
  if(upstream STREQUAL BRIVEL_AS_VERSION OR repack EQUAL 0)
    set(${out} "${version}" PARENT_SCOPE)
  endif()
endfunction()

# The patches of the series, in order, and a line per patch (name and
# checksum) for the copy's stamp.
function(brivel_as_series patches_out lines_out)
  set(series ${BRIVEL_AS_DIR}/patches/series)
  file(STRINGS ${series} lines)
  set(patches)
  set(stamp "")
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
    string(APPEND stamp "patch ${line} ${sum}\n")
    list(APPEND patches ${patch})
  endforeach()
  set(${patches_out} "${patches}" PARENT_SCOPE)
  set(${lines_out} "${stamp}" PARENT_SCOPE)
endfunction()

# The Debian version the build dir's copy was made from, when the copy is
# whole and patched with the series as it is now; otherwise empty.
function(brivel_as_copy_version patch_lines out)
  set(${out} "" PARENT_SCOPE)
  set(stamp_file ${BRIVEL_AS_COPY}.stamp)
  set(list_file ${BRIVEL_AS_COPY}.files)
  if(NOT EXISTS ${stamp_file} OR NOT EXISTS ${list_file})
    return()
  endif()
  file(READ ${stamp_file} stamp)
  if(NOT stamp MATCHES "^angelscript ([^\n]+)\n(.*)$")
    return()
  endif()
  set(version ${CMAKE_MATCH_1})
  if(NOT CMAKE_MATCH_2 STREQUAL patch_lines)
    return()
  endif()
  file(STRINGS ${list_file} files)
  if(files STREQUAL "")
    return()
  endif()
  foreach(f ${files})
    if(NOT EXISTS ${BRIVEL_AS_COPY}/${f})
      return()
    endif()
  endforeach()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# Copies the source package's files into the build dir and applies the
# series. Only files whose text changed are rewritten, so a changed patch
# recompiles only what it touches, and a removed one brings the original back.
function(brivel_as_prepare source version patches patch_lines)
  # Set-up's list of checksums tells a damaged source from one our patches
  # no longer fit.
  if(EXISTS ${source}/.brivel-sha256)
    execute_process(COMMAND sha256sum --quiet --strict -c .brivel-sha256 WORKING_DIRECTORY ${source}
                    RESULT_VARIABLE damaged OUTPUT_VARIABLE bad ERROR_QUIET)
    if(damaged)
      string(REGEX REPLACE "\n.*" "" bad "${bad}")
      message(FATAL_ERROR "AngelScript: the source package in ${source} is damaged (${bad}); "
                          "run tools/setup.sh, which unpacks it again")
    endif()
  endif()
  set(dirs angelscript/include angelscript/source)
  foreach(addon ${BRIVEL_AS_ADDONS})
    list(APPEND dirs add_on/${addon})
  endforeach()
  foreach(dir ${dirs})
    if(NOT IS_DIRECTORY ${source}/${dir})
      message(FATAL_ERROR "AngelScript: the source package in ${source} has no ${dir}; "
                          "run tools/setup.sh, which unpacks it again")
    endif()
  endforeach()

  set(staging ${BRIVEL_AS_COPY}.staging)
  file(REMOVE_RECURSE ${staging})
  foreach(dir ${dirs})
    get_filename_component(parent ${staging}/${dir} DIRECTORY)
    file(COPY ${source}/${dir} DESTINATION ${parent})
  endforeach()
  find_program(BRIVEL_PATCH patch REQUIRED)
  foreach(patch ${patches})
    execute_process(COMMAND ${BRIVEL_PATCH} -p1 --batch --forward --silent -d ${staging} -i ${patch}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
      file(REMOVE_RECURSE ${staging})
      get_filename_component(name ${patch} NAME)
      set(hint "write it again for that revision (docs/angelscript.md)")
      if(NOT EXISTS ${source}/.brivel-sha256)
        string(APPEND hint ", or, if that folder's files were changed, unpack the package again")
      endif()
      message(FATAL_ERROR "AngelScript: patch ${name} (cmake/angelscript/patches/series) does not apply to "
                          "Debian's angelscript ${version} in ${source}; ${hint}:\n${out}")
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
  list(SORT staged)
  list(JOIN staged "\n" files)
  file(WRITE ${BRIVEL_AS_COPY}.files "${files}\n")
  file(WRITE ${BRIVEL_AS_COPY}.stamp "angelscript ${version}\n${patch_lines}")
endfunction()

if(BRIVEL_ENGINE_BUILD)
  # A game's level tool takes the libraries as the engine build made them.
  foreach(lib brivel_angelscript brivel_angelscript_addons)
    add_library(${lib} STATIC IMPORTED)
    set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION ${BRIVEL_LIB_${lib}})
  endforeach()
  set(as_scope INTERFACE)
else()
  # The folder given in BRIVEL_ANGELSCRIPT_SOURCE (the environment's, as
  # tools/setup.sh reads it, or -D) is kept in the cache, so the build dir
  # configures again from a shell without it.
  set(BRIVEL_ANGELSCRIPT_SOURCE "" CACHE PATH
      "The unpacked AngelScript source package (empty: where tools/setup.sh puts it)")
  if(NOT "$ENV{BRIVEL_ANGELSCRIPT_SOURCE}" STREQUAL "")
    brivel_as_setup_source(source)
    set(BRIVEL_ANGELSCRIPT_SOURCE "${source}" CACHE PATH
        "The unpacked AngelScript source package (empty: where tools/setup.sh puts it)" FORCE)
  elseif(NOT BRIVEL_ANGELSCRIPT_SOURCE STREQUAL "")
    set(source "${BRIVEL_ANGELSCRIPT_SOURCE}")
  else()
    brivel_as_setup_source(source)
  endif()

  brivel_as_series(patches patch_lines)
  brivel_as_package_version(${source} source_version)
  brivel_as_copy_version("${patch_lines}" copy_version)
  list(LENGTH patches count)
  # A changed version, series or patch, or a source package of another
  # revision, configures the build dir again.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIVEL_AS_DIR}/version
                                                                                    ${BRIVEL_AS_DIR}/patches/series ${patches})
  if(source_version)
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source}/debian/changelog)
  endif()
  if(copy_version AND (source_version STREQUAL "" OR source_version STREQUAL copy_version))
    set(as_note "")
    if(source_version STREQUAL "")
      set(as_note " (the source package is no longer in ${source}; this copy is all the build needs)")
    endif()
    message(STATUS "AngelScript: Debian's angelscript ${copy_version} with ${count} patches, "
                   "in ${BRIVEL_AS_COPY}${as_note}")
  elseif(source_version STREQUAL "")
    message(FATAL_ERROR "AngelScript ${BRIVEL_AS_VERSION} source package not found in ${source}: run tools/setup.sh "
                        "(without network: tools/setup.sh --angelscript-from, see docs/angelscript.md)")
  else()
    brivel_as_prepare(${source} ${source_version} "${patches}" "${patch_lines}")
    # Said on every build dir's first configure and whenever the revision
    # or the series changes: which revision this build compiles.
    message(NOTICE "AngelScript: compiling Debian's angelscript ${source_version} with ${count} patches "
                   "of cmake/angelscript/patches/series, in ${BRIVEL_AS_COPY}")
  endif()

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
    # warnings of its own in our output. -fwrapv: a script's integers wrap
    # (int.max + 1 is int.min), and the library computes them, at run time and
    # when it folds constants, with C++'s signed types, whose overflow is
    # otherwise undefined: an optimiser may assume it never happens and the
    # sanitizers stop the game at it.
    target_compile_options(${lib} PRIVATE -UNDEBUG -fno-strict-aliasing -fwrapv -w)
  endforeach()
  if(BRIVEL_SANITIZE OR BRIVEL_BUILD_FUZZ)
    # The sanitizers see inside the library, but three checks do not fit its
    # design, and only for its own code are they off:
    # - alignment: the virtual machine lays out its bytecode, stack and script
    #   objects in 32-bit words and reads 64-bit values and pointers from them
    #   at any multiple of 4, which x86_64 does at full speed; the add-ons
    #   build their values (a script's std::string on its stack or in a
    #   script object) where it places them;
    # - nonnull-attribute: its arrays give a null address while empty, and it
    #   hands that to memcpy and memset with a length of 0 throughout;
    # - function (clang): it calls the functions an application registers
    #   through the one pointer type of their calling convention (a method's
    #   object as void*, say), since the registration keeps no other type.
    target_compile_options(brivel_angelscript_addons PRIVATE -fno-sanitize=alignment)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(brivel_angelscript PRIVATE -fno-sanitize=alignment,nonnull-attribute,function)
    else()
      target_compile_options(brivel_angelscript PRIVATE -fno-sanitize=alignment,nonnull-attribute)
    endif()
  endif()
endif()

target_include_directories(brivel_angelscript SYSTEM ${as_scope} ${BRIVEL_AS_COPY}/angelscript/include)
target_compile_definitions(brivel_angelscript ${as_scope} AS_USE_NAMESPACE)
target_link_libraries(brivel_angelscript ${as_scope} Threads::Threads)
target_include_directories(brivel_angelscript_addons SYSTEM ${as_scope} ${BRIVEL_AS_INCLUDES})
target_link_libraries(brivel_angelscript_addons ${as_scope} brivel_angelscript)
