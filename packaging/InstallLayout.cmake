# Where an installation puts each piece, and the paths between them that the programs compute
# from their own location (so the installed tree can move as a whole, e.g. dpkg -x into a
# folder). During development everything stays beside each other in build/bin and is found
# there first.
include(GNUInstallDirs)

# The name of the launcher, its icon and its metainfo; the windows of vorna-host carry it.
set(VORNA_APP_ID br.com.vorna.ParametrosIbsCbsIs)

# The module and the private shared libraries: a plug-in folder of our own, not a public
# library folder, so no other package links them by accident.
# On Debian it sits under the architecture's library folder, also for a prefix other than /usr
# (for which GNUInstallDirs says plain lib), so that cmake --install and the package agree.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(VORNA_INSTALL_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/vorna)
else()
  set(VORNA_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vorna)
endif()
# The reference files the host database is built from.
set(VORNA_INSTALL_HOSTDATADIR ${CMAKE_INSTALL_DATADIR}/vorna/hostdata)

# The programs find the module, the libraries find the data, each relative to its own file.
file(RELATIVE_PATH VORNA_PRIVATE_LIBDIR_FROM_BINDIR
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VORNA_INSTALL_PRIVATE_LIBDIR})
file(RELATIVE_PATH VORNA_HOSTDATADIR_FROM_PRIVATE_LIBDIR
     ${CMAKE_INSTALL_PREFIX}/${VORNA_INSTALL_PRIVATE_LIBDIR}
     ${CMAKE_INSTALL_PREFIX}/${VORNA_INSTALL_HOSTDATADIR})

# cmake --install and cpack take the build as it is (build first): packing inside a test run
# must not start a build of its own beside the running tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
