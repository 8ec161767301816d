# Run at build time (cmake -P): writes the commit the build is made from
# into the header OUTPUT names, touching it only when the commit changed,
# so that a new commit recompiles only what shows it.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
file(WRITE "${OUTPUT}.new"
     "#pragma once\n\n// Made at build time by cmake/HovraBuildNumber.cmake.\n\nnamespace hv {\n\n"
     "inline constexpr const char* kHovraBuildNumber = \"${commit}\";\n\n}  // namespace hv\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
