# Run at build time (cmake -P): writes the commit the build is made from
# into the header OUTPUT names, touching it only when the commit changed,
# so that a new commit recompiles only what shows it. A source tree without
# its git history (an archive unpacked, perhaps inside another repository)
# has no commit: the number is empty then, and the version shows alone.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel --short HEAD
                OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE result ERROR_QUIET)
set(commit "")
if(result EQUAL 0)
  string(REPLACE "\n" ";" lines "${lines}")
  list(LENGTH lines count)
  if(count EQUAL 2)
    list(GET lines 0 top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      list(GET lines 1 commit)
    endif()
  endif()
endif()
file(WRITE "${OUTPUT}.new"
     "#pragma once\n\n// Made at build time by cmake/HovraBuildNumber.cmake.\n\nnamespace hv {\n\n"
     "// The commit the build is made from; empty without git's history.\n"
     "inline constexpr const char* kHovraBuildNumber = \"${commit}\";\n\n}  // namespace hv\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
