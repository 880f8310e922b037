# The Debian package: `cpack -G DEB` in the build folder makes
# corvane_<version>_amd64.deb, installing under /usr. Its library dependencies
# come from dpkg-shlibdeps; the packages below are what it loads at run time
# without linking them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "collect web pages, find them again and watch sites for changes")
# The summary above is the first line; CPack indents the rest as it is.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Corvane is a desktop program for collecting web pages. You browse in its
built-in browser, keep the addresses worth keeping and grab pages: each
grabbed page is stored in a collection folder with a one-line history
entry, so that it can be found again by its words and shown again offline.

A monitor watches a list of addresses, on demand or on a timer, detects
the pages that changed and looks for search words on them. The package
also holds corvane-repairs, which repairs a collection's tables, and
corvane-text, which shows the text Corvane compares on a page.")
set(CORVANE_MAINTAINER "The Corvane developers <maintainers@corvane.example.org>" CACHE STRING
  "The package's maintainer, name and mail address")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVANE_WEBSITE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Installed with the prefix /usr under DESTDIR, so that the menu entries name
# the launcher by the path it will have, not by the staging folder's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web engine's helper process and the windowing plugins are loaded, not
# linked; the desktop's browser and mail program are started through xdg-utils.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package: a copyright file and a changelog.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nc changelog > changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/packaging
  VERBATIM)
add_custom_target(corvane_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)

include(CPack)
