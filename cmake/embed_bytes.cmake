# Turns a file into a C++ source that defines a byte span, so data such as
# fonts ends up in the executable's read-only data. Runs in script mode, so
# the same step serves native and cross builds:
#
#   cmake -DIN=file -DOUT=file.cpp -DNAME=ident -DNAMESPACE=ns -DHEADER=decl.h -P embed_bytes.cmake
#
# The output defines `const std::span<const uint8_t> NAMESPACE::NAME`, which
# HEADER declares.
foreach(var IN ITEMS IN OUT NAME NAMESPACE HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_bytes.cmake: -D${var}= is required")
  endif()
endforeach()

file(READ "${IN}" hex HEX)
if(hex STREQUAL "")
  message(FATAL_ERROR "embed_bytes.cmake: ${IN} is empty")
endif()
# Two hex digits per byte: 0xNN, sixteen to a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" body "${body}")

file(WRITE "${OUT}.tmp"
"// Generated from ${IN} by cmake/embed_bytes.cmake. Do not edit.
#include \"${HEADER}\"

namespace {
const uint8_t bytes[] = {
${body}};
}  // namespace

constinit const std::span<const uint8_t> ${NAMESPACE}::${NAME}{bytes};
")
# Only a changed file touches the output, so an unchanged font recompiles nothing.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
