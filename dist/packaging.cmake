# The Debian package: `cpack -G DEB` in the build folder makes velquorinth_VERSION_ARCH.deb of
# what `cmake --install` installs, under /usr. Depends is worked out by dpkg-shlibdeps from the
# binaries, so it names the run-time libraries alone (SDL2, libpng, zlib and the C/C++ runtime).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velquorinth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The velquorinth developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "art pack of 1997: twelve text-mode pictures on an emulated VGA")
set(CPACK_PACKAGE_DESCRIPTION
    "velquorinth 1997 is an art pack from the days of MS-DOS: a menu of twelve
built-in pictures in VGA 80x25 colour text mode, four German documents and
eight pieces of art, with a highlight bar that glows from black to red and
back, and tall pictures scrolled smoothly, half a text row per frame.

The program of 1997 runs unchanged on a small emulated PC, shown in a window
of 4:3 aspect, or on the terminal where there is no display. velquorinth-sim
runs it headless, scripted and traced.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELQ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The files of a Debian package belong to root, and folders are 0755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
