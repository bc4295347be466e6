# Run by CPack once the packages are made. CPack writes the debug-symbols
# package's md5sums with the absolute paths of its staging folder and leaves
# the .debug files executable; dpkg and lintian expect paths relative to the
# root, files of mode 0644 and the documentation folder that Debian's own
# -dbgsym packages carry, a link to the main package's. The package is
# unpacked, put right and built again with the same control data.
find_program(dpkgDeb dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-repair)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${dpkgDeb} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debugFiles ${tree}/usr/lib/debug/*.debug)
  set(sums "")
  foreach(file IN LISTS debugFiles)
    file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${file} sum)
    file(RELATIVE_PATH relative ${tree} ${file})
    string(APPEND sums "${sum}  ${relative}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  file(STRINGS ${tree}/DEBIAN/control mainPackage REGEX "^Depends: ")
  string(REGEX REPLACE "^Depends: ([^ ]+).*" "\\1" mainPackage "${mainPackage}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${mainPackage} ${tree}/usr/share/doc/${mainPackage}-dbgsym SYMBOLIC)
  execute_process(COMMAND ${dpkgDeb} --root-owner-group --build ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
