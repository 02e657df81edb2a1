# cmake --install: the headers (zeltra.h, zeltra_frame.h), the libraries,
# their CMake package and pkg-config files, the driver, the zeltra tool with
# its man page, the README and docs/, in
# the GNUInstallDirs places.
include(CMakePackageConfigHelpers)

set(ZELTRA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zeltra)
# A static and a shared build may be installed into one prefix; each brings
# its own targets file, and zeltraConfig.cmake picks one.
if(BUILD_SHARED_LIBS)
  set(ZELTRA_LIBRARY_KIND shared)
else()
  set(ZELTRA_LIBRARY_KIND static)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/codec/zeltra.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zeltra EXPORT zeltraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The frame library, where it is built, goes into the same package.
if(TARGET zeltra_frame)
  install(FILES ${PROJECT_SOURCE_DIR}/frame/zeltra_frame.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(TARGETS zeltra_frame EXPORT zeltraTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(EXPORT zeltraTargets
  NAMESPACE zeltra::
  FILE zeltra-${ZELTRA_LIBRARY_KIND}-targets.cmake
  DESTINATION ${ZELTRA_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zeltraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zeltraConfig.cmake
  INSTALL_DESTINATION ${ZELTRA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zeltraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zeltraConfig.cmake ${PROJECT_BINARY_DIR}/zeltraConfigVersion.cmake
  DESTINATION ${ZELTRA_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own place, so that it stays
# right when cmake --install is given another --prefix.
set(ZELTRA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${ZELTRA_PKGCONFIG_DIR})
  set(ZELTRA_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH ZELTRA_PC_UP /${ZELTRA_PKGCONFIG_DIR} /)
  string(REGEX REPLACE "/$" "" ZELTRA_PC_UP "${ZELTRA_PC_UP}")
  set(ZELTRA_PC_PREFIX "\${pcfiledir}/${ZELTRA_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(ZELTRA_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(ZELTRA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/zeltra.pc.in ${PROJECT_BINARY_DIR}/zeltra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zeltra.pc DESTINATION ${ZELTRA_PKGCONFIG_DIR})
# The frame library is C++ with threads: its users link the C++ runtime, the
# threads library and libzeltra too. A shared libzeltra_frame records them
# itself, so they are private there; a static one cannot, so they are in
# Libs, and a plain `pkg-config --libs` links it.
if(BUILD_SHARED_LIBS)
  set(ZELTRA_PC_FRAME_DEPENDENCIES
    "Requires.private: zeltra\nLibs: -L\${libdir} -lzeltra_frame\nLibs.private: -lstdc++ -lpthread")
else()
  set(ZELTRA_PC_FRAME_DEPENDENCIES
    "Requires: zeltra\nLibs: -L\${libdir} -lzeltra_frame -lstdc++ -lpthread")
endif()
if(TARGET zeltra_frame)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zeltra-frame.pc.in ${PROJECT_BINARY_DIR}/zeltra-frame.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zeltra-frame.pc DESTINATION ${ZELTRA_PKGCONFIG_DIR})
endif()

# Programs linked to the shared libraries find them from their own place,
# in whatever prefix they are installed.
if(BUILD_SHARED_LIBS AND NOT APPLE AND NOT IS_ABSOLUTE ${CMAKE_INSTALL_BINDIR}
   AND NOT IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH ZELTRA_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  foreach(program zeltra_test zeltra_cli)
    if(TARGET ${program})
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "\$ORIGIN/${ZELTRA_BIN_TO_LIB}")
    endif()
  endforeach()
endif()
if(TARGET zeltra_test)
  install(TARGETS zeltra_test RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The tool, its unzeltra link (installed as the link it is) and the man page,
# which unzeltra.1 points at.
if(TARGET zeltra_cli)
  install(TARGETS zeltra_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES $<TARGET_FILE_DIR:zeltra_cli>/unzeltra DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${PROJECT_SOURCE_DIR}/cli/zeltra.1.in ${PROJECT_BINARY_DIR}/zeltra.1 @ONLY)
  file(WRITE ${PROJECT_BINARY_DIR}/unzeltra.1 ".so man1/zeltra.1\n")
  install(FILES ${PROJECT_BINARY_DIR}/zeltra.1 ${PROJECT_BINARY_DIR}/unzeltra.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
