# The Debian package of the game: `cpack -G DEB` in the build folder makes
# korvelan_VERSION-1_ARCH.deb of what `cmake --install` puts in place, under
# /usr, with its dependencies read from the libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVELAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player strategy game of stones on a square board")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "KORVELAN is a two-player abstract strategy game with a computer opponent,\n"
  "first made for PCs running DOS and written again so that it plays exactly\n"
  "as it did: CGA and EGA/VGA graphics, the PC speaker, keyboard and mouse.\n"
  "\n"
  "The package holds the desktop game (korvelan), the headless runner\n"
  "(korvelan-headless), which plays scripted sessions without a window, and\n"
  "the server for the web page's online sessions (korvelan-server).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORVELAN_HOMEPAGE})
# The debugging information goes into korvelan-dbgsym_VERSION_ARCH.ddeb, found
# by the programs' build ids, as Debian's own packages do it; the programs in
# the package keep none. Their .comment sections (the compiler's name) are of
# no use to anyone and are dropped first.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/dropComments.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/repairDebugPackage.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The web page is a build of its own, with Emscripten (tools/buildWeb.sh makes
# it in build-web/). Named here, that build is installed into the package
# beside this one, which puts the page in /usr/share/korvelan/web, where
# korvelan-server serves it from by default.
set(KORVELAN_PAGE_BUILD "" CACHE PATH
  "The web page's build folder, whose page the Debian package ships (none if empty)")
if(KORVELAN_PAGE_BUILD)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/" "${KORVELAN_PAGE_BUILD};${PROJECT_NAME};ALL;/")
endif()
include(CPack)
