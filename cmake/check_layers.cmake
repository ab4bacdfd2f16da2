# Fails when a file under src/ includes a header of a layer below its own.
# The layers, each allowed to use only the ones before it in this list:
#   core, gfx, render, services, app, platform
# besides which services and app may include platform/platform.h, the one
# boundary to the operating system. Run as: cmake -DSRC=<src dir> -P this file.
set(_layers core gfx render services app platform)

file(GLOB_RECURSE _files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.inc ${SRC}/*.in)
set(_faults "")
foreach(_file IN LISTS _files)
  string(REGEX MATCH "^[^/]+" _own "${_file}")
  list(FIND _layers "${_own}" _ownRank)
  if(_ownRank EQUAL -1)
    continue()
  endif()
  file(STRINGS ${SRC}/${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _header "${_line}")
    string(REGEX MATCH "^[^/]+" _used "${_header}")
    list(FIND _layers "${_used}" _usedRank)
    if(_usedRank LESS_EQUAL _ownRank)
      continue()
    endif()
    if(_header STREQUAL "platform/platform.h" AND (_own STREQUAL "services" OR _own STREQUAL "app"))
      continue()
    endif()
    string(APPEND _faults "\n  src/${_file} includes ${_header} (${_used} is below ${_own})")
  endforeach()
endforeach()

if(_faults)
  message(FATAL_ERROR "A layer includes from a layer below it:${_faults}")
endif()
list(LENGTH _files _count)
message(STATUS "${_count} files checked: every include goes to its own layer or one above it")
