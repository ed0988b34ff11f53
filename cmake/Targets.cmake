# The language level and warnings of every target here. None of the warning flags reaches a user's targets.
function(sarnel_configure target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    COMPILE_WARNING_AS_ERROR ${SARNEL_WARNINGS_AS_ERRORS})
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion)
  endif()
endfunction()

# Adds the library Sarnel::<name>, whose headers are included by their path from the project's root.
function(sarnel_add_library name)
  add_library(Sarnel${name} ${ARGN})
  add_library(Sarnel::${name} ALIAS Sarnel${name})
  sarnel_configure(Sarnel${name})
  set_target_properties(Sarnel${name} PROPERTIES EXPORT_NAME ${name} POSITION_INDEPENDENT_CODE ON)
endfunction()

function(sarnel_add_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${target} ${arg_SOURCES})
  sarnel_configure(${target})
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
endfunction()
