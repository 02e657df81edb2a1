# cmake --install: the headers (zeltra.h, zeltra_frame.h), the libraries,
# their CMake package and pkg-config files, the driver, the README and docs/, in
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
if(TARGET zeltra_frame)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zeltra-frame.pc.in ${PROJECT_BINARY_DIR}/zeltra-frame.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zeltra-frame.pc DESTINATION ${ZELTRA_PKGCONFIG_DIR})
endif()

if(TARGET zeltra_test)
  install(TARGETS zeltra_test RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
