# Writes the facts of this build into OUT, a C++ source that defines buildinfo::ownRecord,
# ownStamp and ownBuilt (record.h). Run on every build (cmake -P), it must stay cheap and must
# leave OUT untouched when nothing it describes has changed, so that an idle build relinks nothing.
#
# Inputs (-D): SOURCE_DIR, OUT, GIT (may be empty), MODULE_ROOT (the main module's path), MODULES
# (component names separated by ","; each is the folder src/<name> and the module
# MODULE_ROOT/<name>), SOURCES (a file listing the sources that go into the program).
#
# The build time is SOURCE_DATE_EPOCH when that is set, so that a reproducible build gets the same
# bytes; otherwise it is the time of the first build that saw the current facts or a changed
# source, which is when the program was last linked from new inputs.

cmake_minimum_required(VERSION 3.25)

function(git out)
  set(${out} "" PARENT_SCOPE)
  if(NOT GIT)
    return()
  endif()
  execute_process(COMMAND "${GIT}" --no-optional-locks ${ARGN}
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(rc EQUAL 0)
    set(${out} "${text}" PARENT_SCOPE)
  endif()
endfunction()

function(cxx_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Only the checkout that is this source tree counts: a copy unpacked inside some other repository
# (a home folder kept in git, say) must not report that repository's commit.
set(checkout FALSE)
git(top rev-parse --show-toplevel)
if(top)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE_DIR}" here)
  if(top STREQUAL here)
    git(head log -1 --format=%H@%cI HEAD)
    if(head MATCHES "^([0-9a-f]+)@(.*)$")
      set(revision "${CMAKE_MATCH_1}")
      set(committed "${CMAKE_MATCH_2}")
      set(checkout TRUE)
    endif()
  endif()
endif()

string(REPLACE "," ";" modules "${MODULES}")
set(settings "")
set(stamp "")
if(checkout)
  git(changes status --porcelain)
  set(modified false)
  if(NOT changes STREQUAL "")
    set(modified true)
  endif()
  # One line per changed path ("XY path", or "XY old -> new" for a rename), relative to the top.
  string(REPLACE ";" "\\;" changes "${changes}")
  string(REPLACE "\n" ";" changes "${changes}")
  set(keys vcs.revision vcs.time vcs.modified)
  set(values "${revision}" "${committed}" "${modified}")
  foreach(key value IN ZIP_LISTS keys values)
    if(NOT value STREQUAL "")
      cxx_string(k "${key}")
      cxx_string(v "${value}")
      string(APPEND settings "          {${k}, ${v}},\n")
    endif()
  endforeach()

  # Each module's own last commit, so that the report tells which part of the tree moved.
  set(sep "")
  foreach(m IN LISTS modules)
    git(last log -1 --format=%H@%cI -- "src/${m}")
    if(NOT last)
      continue()
    endif()
    set(plus "")
    foreach(line IN LISTS changes)
      if(line MATCHES "^.. \"?src/${m}/" OR line MATCHES " -> \"?src/${m}/")
        set(plus "+")
        break()
      endif()
    endforeach()
    string(APPEND stamp "${sep}${MODULE_ROOT}/${m}=${last}${plus}")
    set(sep ";")
  endforeach()
endif()

set(deps "")
foreach(m IN LISTS modules)
  cxx_string(p "${MODULE_ROOT}/${m}")
  string(APPEND deps "          {${p}, \"(devel)\", std::nullopt},\n")
endforeach()
cxx_string(main "${MODULE_ROOT}")
cxx_string(stamp_literal "${stamp}")

set(facts "// Written by src/buildinfo/record.cmake during the build; edits are lost.
#include \"buildinfo/record.h\"

namespace buildinfo {

std::optional<BuildRecord> ownRecord() {
  return BuildRecord{
      ${main},
      {
${deps}      },
      {
${settings}      },
  };
}

std::string_view ownStamp() { return ${stamp_literal}; }
")

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch MATCHES "^[0-9]+$" AND epoch LESS_EQUAL 253402300799)  # up to the end of year 9999
  set(mode "epoch ${epoch}")
else()
  set(mode "clock")
  # string(TIMESTAMP) would stop the build on a value it cannot read.
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

# The facts seen by the last run that wrote OUT, with the way its time was taken.
set(seen "${OUT}.facts")
set(fresh FALSE)
if(EXISTS "${OUT}" AND EXISTS "${seen}")
  file(READ "${seen}" before)
  if(before STREQUAL "${mode}\n${facts}")
    set(fresh TRUE)
    if(mode STREQUAL "clock")
      file(STRINGS "${SOURCES}" sources)
      foreach(s IN LISTS sources)
        if(EXISTS "${s}" AND "${s}" IS_NEWER_THAN "${OUT}")
          set(fresh FALSE)
          break()
        endif()
      endforeach()
    endif()
  endif()
endif()
if(fresh)
  return()
endif()

# string(TIMESTAMP) takes SOURCE_DATE_EPOCH itself when it is set.
string(TIMESTAMP built "%Y-%m-%dT%H:%M:%SZ" UTC)
cxx_string(built_literal "${built}")
set(content "${facts}
std::string_view ownBuilt() { return ${built_literal}; }

}  // namespace buildinfo
")
if(mode STREQUAL "clock")
  # Written even when the second has not changed: OUT's time is what later runs compare with.
  file(WRITE "${OUT}" "${content}")
else()
  file(WRITE "${OUT}.new" "${content}")
  file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.new")
endif()
file(WRITE "${seen}" "${mode}\n${facts}")
