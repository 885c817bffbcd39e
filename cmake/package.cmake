# The installed package: the library, its public headers and Fortran interface
# module source, a CMake package (localprops::localprops, version file) and a
# pkg-config file. The stand-in host is the optional install component "host"
# (cmake --install <build> --component host), with its own target
# localprops::host and pkg-config file localprops-host.
include(CMakePackageConfigHelpers)

set(lp_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/localprops)

install(TARGETS localprops EXPORT localpropsTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(GLOB lp_public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/localprops/*.h
     ${PROJECT_SOURCE_DIR}/include/localprops/*.f90)
install(FILES ${lp_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/localprops)
if(WIN32)
  # The export table as the host's linker tools take it.
  install(FILES ${lp_def_file} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT localpropsTargets NAMESPACE localprops:: DESTINATION ${lp_cmake_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/localpropsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/localpropsConfig.cmake
                              INSTALL_DESTINATION ${lp_cmake_dir}
                              PATH_VARS CMAKE_INSTALL_INCLUDEDIR)
# 0.x: a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/localpropsConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/localpropsConfig.cmake
              ${PROJECT_BINARY_DIR}/localpropsConfigVersion.cmake
        DESTINATION ${lp_cmake_dir})

# pkg-config files locate the prefix from their own place, so that an install
# with cmake --install --prefix elsewhere stays usable.
set(lp_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH LP_PC_PREFIX_FROM_PCDIR /prefix/${lp_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" LP_PC_PREFIX_FROM_PCDIR "${LP_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/localprops.pc.in ${PROJECT_BINARY_DIR}/localprops.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/localprops-host.pc.in ${PROJECT_BINARY_DIR}/localprops-host.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/localprops.pc DESTINATION ${lp_pc_dir})

# ---- component "host": the stand-in host ------------------------------------
set_target_properties(localprops_host PROPERTIES EXPORT_NAME host)
install(TARGETS localprops_host EXPORT localpropsHostTargets COMPONENT host EXCLUDE_FROM_ALL
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(GLOB lp_standin_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/standin/*.h
     ${PROJECT_SOURCE_DIR}/host/standin/*.f90)
install(FILES ${lp_standin_headers} COMPONENT host EXCLUDE_FROM_ALL
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/localprops_host/standin)
install(EXPORT localpropsHostTargets NAMESPACE localprops:: COMPONENT host EXCLUDE_FROM_ALL
        DESTINATION ${lp_cmake_dir})
install(FILES ${PROJECT_BINARY_DIR}/localprops-host.pc COMPONENT host EXCLUDE_FROM_ALL
        DESTINATION ${lp_pc_dir})
