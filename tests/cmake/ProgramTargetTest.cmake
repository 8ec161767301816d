# cmake -DNINJA=PROGRAM -DBUILD=DIR -DGENERATOR=NAME -P ProgramTargetTest.cmake:
# what make run builds, its target hovra_program, read from the build's own
# rules: the program, the modules it loads as it runs and the licence
# texts its help shows (collected from what they link), and none of the
# tests. Only the rules are read; nothing is built.
if(NOT GENERATOR MATCHES "Ninja")
  message(FATAL_ERROR "the check reads Ninja's rules; this build was made for ${GENERATOR}")
endif()
execute_process(COMMAND ${NINJA} -C ${BUILD} -t commands hovra_program
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja cannot list what hovra_program builds: ${result}")
endif()
foreach(wanted " -o hovra " " -o hovra-webkit.so " " -o hovra-ffmpeg.so " "/tools/embedded-licenses ")
  string(FIND "${commands}" "${wanted}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "building hovra_program runs nothing with \"${wanted}\"")
  endif()
endforeach()
string(REGEX MATCH "[^ \n]*_tests" test "${commands}")
if(test)
  message(FATAL_ERROR "building hovra_program builds a test: ${test}")
endif()
