# What cmake --install leaves behind, for find_package(Sarnel).
include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Sarnel)

install(TARGETS SarnelInterop EXPORT Sarnel FILE_SET HEADERS)
if(TARGET SarnelHeadless)
  # The layer's windows.h gets a folder of its own, where only those who link Sarnel::Headless will find it.
  install(TARGETS SarnelHeadless EXPORT Sarnel
    FILE_SET HEADERS
    FILE_SET platform DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/headless/sdk)
  install(FILES cmake/FindLibSquish.cmake DESTINATION ${package_dir})
  set_target_properties(SarnelInterop PROPERTIES INSTALL_RPATH $ORIGIN)
endif()
install(EXPORT Sarnel NAMESPACE Sarnel:: FILE SarnelTargets.cmake DESTINATION ${package_dir})

configure_file(cmake/SarnelConfig.cmake.in SarnelConfig.cmake @ONLY)
write_basic_package_version_file(SarnelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SarnelConfig.cmake ${PROJECT_BINARY_DIR}/SarnelConfigVersion.cmake
  DESTINATION ${package_dir})
