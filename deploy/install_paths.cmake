# The installed programs' paths as the units, the desktop entry and its
# launcher name them, for the prefix of this install (CMAKE_INSTALL_PREFIX at
# install time). Run before anything is installed too, so that a prefix they
# could not name is refused before a file is written.
#
# Set by the caller: SONDREL_BINDIR, SONDREL_LIBEXECDIR (relative to the
# prefix, or absolute).

function(sondrel_installed_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# The names the templates use.
sondrel_installed_path(CMAKE_INSTALL_FULL_BINDIR "${SONDREL_BINDIR}")
sondrel_installed_path(CMAKE_INSTALL_FULL_LIBEXECDIR "${SONDREL_LIBEXECDIR}")

# The paths stand in double quotes in the units and the desktop entry (a blank
# is fine); characters that would need escaping there are refused.
foreach(path IN ITEMS "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}")
  if(path MATCHES "[\"\\\\$%`\n]")
    message(FATAL_ERROR "Sondrel: the units and the desktop entry cannot name ${path}: "
                        "choose a prefix without \", \\, $, % or `")
  endif()
endforeach()
