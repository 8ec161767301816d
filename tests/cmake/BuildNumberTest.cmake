# cmake -DSCRIPT=cmake/HovraBuildNumber.cmake -DWORK=DIR -P BuildNumberTest.cmake:
# the build number of a repository's own tree is its commit; a tree without
# its git history, unpacked inside another repository, has none (its
# version then shows alone), and does not take the other's commit.
file(REMOVE_RECURSE "${WORK}")
set(repository "${WORK}/repository")
set(archive "${repository}/unpacked")
file(MAKE_DIRECTORY "${archive}")

function(git)
  execute_process(COMMAND git -C "${repository}" -c user.name=Hovra -c user.email=hovra@example.invalid ${ARGN}
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed: ${result}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()
git(init --quiet)
git(commit --quiet --allow-empty -m "A commit")
git(rev-parse --short HEAD)
set(commit "${output}")

function(expect_number tree expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DOUTPUT=${WORK}/HovraBuildNumber.h -P ${SCRIPT}
                  RESULT_VARIABLE result)
  file(READ "${WORK}/HovraBuildNumber.h" header)
  string(REGEX MATCH "kHovraBuildNumber = \"([^\"]*)\"" found "${header}")
  if(NOT result EQUAL 0 OR NOT found OR NOT "${CMAKE_MATCH_1}" STREQUAL "${expected}")
    message(FATAL_ERROR "${tree}: the build number is \"${CMAKE_MATCH_1}\", \"${expected}\" expected:\n${header}")
  endif()
endfunction()
expect_number("${repository}" "${commit}")
expect_number("${archive}" "")
