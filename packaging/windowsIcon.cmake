# The Windows programs' icon, drawn at build time by makeIcons built for the
# build machine (a cross build cannot run its own programs), and put into
# korvelan.exe as its resource, so that Explorer and the task bar show it.
include(ExternalProject)
ExternalProject_Add(korvelan_host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/packaging/hostTools
  BINARY_DIR ${CMAKE_BINARY_DIR}/hostTools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/hostTools/makeIcons)
set(iconFile ${CMAKE_CURRENT_BINARY_DIR}/korvelan.ico)
add_custom_command(OUTPUT ${iconFile}
  COMMAND ${CMAKE_BINARY_DIR}/hostTools/makeIcons --ico ${iconFile} 16 24 32 48 64 128 256
  DEPENDS korvelan_host_tools
  COMMENT "Drawing the Windows icon")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/korvelan.rc "1 ICON \"${iconFile}\"\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/korvelan.rc PROPERTIES
  OBJECT_DEPENDS ${iconFile})
target_sources(korvelan PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/korvelan.rc)
# A windowed program: started from Explorer it opens no console.
set_target_properties(korvelan PROPERTIES WIN32_EXECUTABLE ON)
install(TARGETS korvelan RUNTIME DESTINATION "\${KORVELAN_PROGRAM_DIR}")
