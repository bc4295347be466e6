# The Windows zip: `cpack -G ZIP` in a Windows build folder makes
# korvelan-VERSION-win64.zip, one folder holding both programs (which carry
# every library inside them), a README and the licences: ours, the fonts'
# notice and those of the libraries built into the programs.
configure_file(${CMAKE_CURRENT_LIST_DIR}/windowsReadme.txt.in
  ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
set(licence ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt)
file(READ ${CMAKE_SOURCE_DIR}/packaging/copyright text)
set(parts "KORVELAN and the fonts it carries\n\n${text}")
# What tools/buildWindows.sh keeps of SDL 2, zlib and the mingw-w64 runtime.
file(GLOB notices ${KORVELAN_WINDOWS_PREFIX}/share/licenses/*/*)
if(NOT notices)
  message(FATAL_ERROR "no licences of the Windows libraries under ${KORVELAN_WINDOWS_PREFIX}")
endif()
foreach(notice ${notices})
  get_filename_component(folder ${notice} DIRECTORY)
  get_filename_component(library ${folder} NAME)
  file(READ ${notice} text)
  string(APPEND parts "\n\n==== Built into the programs: ${library}\n\n${text}")
endforeach()
# Notepad of old shows a text only with Windows' line ends.
string(REPLACE "\r\n" "\n" parts "${parts}")
string(REPLACE "\n" "\r\n" parts "${parts}")
file(WRITE ${licence} "${parts}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${licence} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korvelan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME korvelan-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
