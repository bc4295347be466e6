# Writes korvelan-protocol.js: the numbers the program and its page share
# (every PAGE_ name of page.h with its value), so that they are written once.
#   cmake -DHEADER=page.h -DOUTPUT=korvelan-protocol.js -P pageProtocol.cmake
file(STRINGS ${HEADER} lines REGEX "^ *(constexpr int )?PAGE_[A-Z0-9_]+ = [0-9 *]+[,;]")
set(entries "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *(constexpr int )?(PAGE_[A-Z0-9_]+) = ([0-9 *]+)[,;].*" "\\2;\\3" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 expression)
  math(EXPR value "${expression}")
  string(APPEND entries "  ${name}: ${value},\n")
endforeach()
if(NOT entries)
  message(FATAL_ERROR "${HEADER} names no PAGE_ number")
endif()
file(WRITE ${OUTPUT}.new
  "// generated from src/hosts/web/page.h by pageProtocol.cmake; do not edit.\n"
  "// The numbers the program and its page share.\n"
  "'use strict';\n\n"
  "const KORVELAN_PROTOCOL = Object.freeze({\n${entries}});\n")
# Left alone when unchanged, so the page's service worker keeps its version.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
