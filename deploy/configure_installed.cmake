# Run by `cmake --install` (see CMakeLists.txt here): the units, the desktop
# entry and its launcher are written at install time, so the paths in them
# name the programs where this installation puts them. The prefix given then
# (`cmake --install build --prefix P`) counts, not the one the build was
# configured with. DESTDIR, when set, is only where the files are staged:
# the paths in them stay those of the prefix.
#
# Set by the caller: SONDREL_DEPLOY_SOURCE (this folder), SONDREL_DEPLOY_STAGE
# (where the configured files are written), SONDREL_BINDIR, SONDREL_LIBEXECDIR,
# SONDREL_DATADIR (relative to the prefix, or absolute), SONDREL_WITH_GUI.

include("${CMAKE_CURRENT_LIST_DIR}/install_paths.cmake")
sondrel_installed_path(sondrel_datadir "${SONDREL_DATADIR}")

foreach(unit sondrel-node sondrel-indexd sondrel-ftpd)
  configure_file("${SONDREL_DEPLOY_SOURCE}/${unit}.service.in" "${SONDREL_DEPLOY_STAGE}/${unit}.service" @ONLY)
endforeach()
# systemd reads lib/systemd under /usr and /usr/local.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/user" TYPE FILE
     FILES "${SONDREL_DEPLOY_STAGE}/sondrel-node.service")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${SONDREL_DEPLOY_STAGE}/sondrel-indexd.service" "${SONDREL_DEPLOY_STAGE}/sondrel-ftpd.service")

if(SONDREL_WITH_GUI)
  configure_file("${SONDREL_DEPLOY_SOURCE}/sondrel.desktop.in" "${SONDREL_DEPLOY_STAGE}/sondrel.desktop" @ONLY)
  configure_file("${SONDREL_DEPLOY_SOURCE}/sondrel-desktop-launch.in" "${SONDREL_DEPLOY_STAGE}/sondrel-desktop-launch"
                 @ONLY)
  file(INSTALL DESTINATION "${sondrel_datadir}/applications" TYPE FILE
       FILES "${SONDREL_DEPLOY_STAGE}/sondrel.desktop")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_LIBEXECDIR}/sondrel" TYPE PROGRAM
       FILES "${SONDREL_DEPLOY_STAGE}/sondrel-desktop-launch")
endif()
# The stage was this install's own.
file(REMOVE_RECURSE "${SONDREL_DEPLOY_STAGE}")
