# Finds libsquish, which ships no package file, as LibSquish::LibSquish.
find_path(LibSquish_INCLUDE_DIR squish.h)
find_library(LibSquish_LIBRARY squish)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibSquish REQUIRED_VARS LibSquish_LIBRARY LibSquish_INCLUDE_DIR)

if(LibSquish_FOUND AND NOT TARGET LibSquish::LibSquish)
  add_library(LibSquish::LibSquish UNKNOWN IMPORTED)
  set_target_properties(LibSquish::LibSquish PROPERTIES
    IMPORTED_LOCATION ${LibSquish_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LibSquish_INCLUDE_DIR})
endif()
