# The build's identity (source revision, source-tree name and date, build time), fixed at build time.
#
# Included from platform/CMakeLists.txt, it adds a step that runs on every build and calls this
# same file in script mode. The script asks git for the revision and writes sysinfo_build.cpp
# into the build tree only when the revision, tree name or tree date changed, so an unchanged
# tree costs two git calls and no recompilation. The build time is the time of that rewrite.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_tavimo_buildinfo ${CMAKE_CURRENT_BINARY_DIR}/sysinfo_build.cpp)
  add_custom_target(tavimo_buildinfo
    COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DOUT=${_tavimo_buildinfo}
            -P ${CMAKE_CURRENT_LIST_FILE}
    BYPRODUCTS ${_tavimo_buildinfo}
    COMMENT "Build information"
    VERBATIM)
  target_sources(tavimo_platform PRIVATE ${_tavimo_buildinfo})
  # Outside the unity batches: a new revision then recompiles this one small file alone.
  set_source_files_properties(${_tavimo_buildinfo} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  add_dependencies(tavimo_platform tavimo_buildinfo)
  return()
endif()

find_package(Git QUIET)
set(hash "")
set(tree "")
set(date "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} rev-parse HEAD
                  OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc1)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} rev-parse --show-toplevel
                  OUTPUT_VARIABLE tree OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SRC} log -1 "--date=format-local:%a %-d %b %Y %H:%M:%S %Z" --format=%cd
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc1 EQUAL 0)
    set(hash "")
  endif()
endif()
string(TOLOWER "${hash}" hash)
string(LENGTH "${hash}" hash_len)
if(NOT hash MATCHES "^[0-9a-f]+$" OR NOT hash_len EQUAL 40)
  # Not built from a git checkout: no revision is known.
  string(REPEAT "0" 40 hash)
endif()
if(tree STREQUAL "")
  set(tree ${SRC})
endif()
get_filename_component(tree "${tree}" NAME)
if(date STREQUAL "")
  string(TIMESTAMP date "%a %d %b %Y %H:%M:%S UTC" UTC)
endif()
string(REPLACE "\\" "\\\\" tree "${tree}")
string(REPLACE "\"" "\\\"" tree "${tree}")

set(key "${hash}|${tree}|${date}")
set(old_key "")
if(EXISTS ${OUT})
  file(STRINGS ${OUT} old_key LIMIT_COUNT 1 REGEX "^// key: ")
  string(REGEX REPLACE "^// key: " "" old_key "${old_key}")
endif()
if(NOT old_key STREQUAL key)
  string(TIMESTAMP epoch "%s" UTC)
  file(WRITE ${OUT}.tmp
"// key: ${key}
// Written by platform/sysinfo.cmake at build time.
namespace tavimo::sysinfo_build {
extern const char* const repository;
extern const char* const repository_date;
extern const char* const build_hash;
extern const long long build_epoch;
const char* const repository = \"${tree}\";
const char* const repository_date = \"${date}\";
const char* const build_hash = \"${hash}\";
const long long build_epoch = ${epoch}LL;
}  // namespace tavimo::sysinfo_build
")
  file(RENAME ${OUT}.tmp ${OUT})
endif()
