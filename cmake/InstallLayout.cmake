# The installed tree. Destinations are relative to the prefix, so that an install into
# another prefix or under DESTDIR writes nothing outside it, and the programs find their
# libraries relative to themselves, wherever the tree lies. The program image, the platform
# library on Qt and the image registry are private to the programs. The display-less
# platform library is private to libprefs.so.1, in a directory named for its soname, so that
# the store runs without the programs and a later soname can be installed beside it; the
# programs use that copy, so that a process holding the image and the library has one.
include(GNUInstallDirs)

set(MORPHODROME_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/morphodrome)
set(MORPHODROME_INSTALL_FULL_PRIVATE_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR}/morphodrome)
set(MORPHODROME_INSTALL_STORE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/libprefs1)
set(MORPHODROME_INSTALL_FULL_STORE_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR}/libprefs1)
file(RELATIVE_PATH MORPHODROME_LIBDIR_TO_STORE ${CMAKE_INSTALL_FULL_LIBDIR}
  ${MORPHODROME_INSTALL_FULL_STORE_LIBDIR})
file(RELATIVE_PATH MORPHODROME_PRIVATE_TO_STORE ${MORPHODROME_INSTALL_FULL_PRIVATE_LIBDIR}
  ${MORPHODROME_INSTALL_FULL_STORE_LIBDIR})
file(RELATIVE_PATH MORPHODROME_BINDIR_TO_PRIVATE ${CMAKE_INSTALL_FULL_BINDIR}
  ${MORPHODROME_INSTALL_FULL_PRIVATE_LIBDIR})
file(RELATIVE_PATH MORPHODROME_BINDIR_TO_STORE ${CMAKE_INSTALL_FULL_BINDIR}
  ${MORPHODROME_INSTALL_FULL_STORE_LIBDIR})
file(RELATIVE_PATH MORPHODROME_BINDIR_TO_LIBDIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR})
# The store's common sets live in the configured installation's state directory.
set(MORPHODROME_COMMON_SETTINGS_DIRECTORY ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/morphodrome)

# Installs a program that links the platform library.
function(morphodrome_install_program target)
  set_target_properties(${target} PROPERTIES
    INSTALL_RPATH "$ORIGIN/${MORPHODROME_BINDIR_TO_PRIVATE};$ORIGIN/${MORPHODROME_BINDIR_TO_STORE}")
  install(TARGETS ${target} RUNTIME)
endfunction()

# Installs files into SUBDIRECTORY of GNUInstallDirs' SYSCONFDIR or LOCALSTATEDIR, placed
# for the prefix installed to as GNUInstallDirs places them (/etc and /var for /usr,
# /etc/opt/NAME and /var/opt/NAME for /opt/NAME, PREFIX/etc and PREFIX/var otherwise) and
# under DESTDIR: a fixed path chosen at configure time would leave a `--prefix` install.
# With no files, only the directory is made. A directory made here belongs to whoever
# installs and gets mode 0755; one that exists keeps its owner and mode.
#   morphodrome_install_system_files(SYSCONFDIR|LOCALSTATEDIR SUBDIRECTORY [FILE...])
function(morphodrome_install_system_files which subdirectory)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
  endforeach()
  install(CODE "set(relative \"${CMAKE_INSTALL_${which}}\")
    set(subdirectory \"${subdirectory}\")
    set(files \"${files}\")")
  install(CODE [[
    if(IS_ABSOLUTE "${relative}")
      set(directory "${relative}/${subdirectory}")
    elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(directory "/${relative}/${subdirectory}")
    elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/(.*)")
      set(directory "/${relative}/opt/${CMAKE_MATCH_1}/${subdirectory}")
    else()
      set(directory "${CMAKE_INSTALL_PREFIX}/${relative}/${subdirectory}")
    endif()
    if(NOT IS_DIRECTORY "$ENV{DESTDIR}${directory}")
      message(STATUS "Creating: $ENV{DESTDIR}${directory}")
      file(MAKE_DIRECTORY "$ENV{DESTDIR}${directory}")
      file(CHMOD "$ENV{DESTDIR}${directory}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
    if(files)
      file(INSTALL DESTINATION "${directory}" TYPE FILE FILES ${files})
    endif()
  ]])
endfunction()
