# The sanitizer build's libraries share precompiled headers of the standard
# library: each of some sixty batches parsed it anew, about two seconds of
# its compile. A precompiled header serves only compilations with its own
# language flags, so there are two, one for the libraries compiled with
# libFuzzer's coverage (tests/fuzz, FFmpeg's linked copy) and one for the
# others, each made once by a target that compiles nothing else; all of the
# libraries compile with -pthread, which those that include GLib's headers
# get anyway. Our own headers stay out: a precompiled header is read as a
# system header, whose warnings are not shown. Only this build uses them, so
# the other builds still tell a source that misses one of its includes.
set(hovra_library_headers
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <optional> <set> <span> <sstream> <string>
  <string_view> <thread> <utility> <vector>)

# The target that makes the precompiled header of one kind of library
# (plain or covered), made with the first library of that kind.
function(hovra_library_headers_of kind result)
  set(${result} hv_${kind}_library_headers PARENT_SCOPE)
  if(TARGET hv_${kind}_library_headers)
    return()
  endif()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/LibraryHeaders.cpp CONTENT "")
  add_library(hv_${kind}_library_headers OBJECT ${PROJECT_BINARY_DIR}/LibraryHeaders.cpp)
  target_precompile_headers(hv_${kind}_library_headers PRIVATE ${hovra_library_headers})
  target_compile_options(hv_${kind}_library_headers PRIVATE -pthread)
  if(kind STREQUAL "covered")
    target_compile_options(hv_${kind}_library_headers PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(hovra_share_library_headers)
  set(all_targets)
  set(directories Platform Classes)
  if(HOVRA_TESTS)
    list(APPEND directories tests)
  endif()
  foreach(directory IN LISTS directories)
    hovra_collect_targets("${PROJECT_SOURCE_DIR}/${directory}" all_targets)
  endforeach()
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own_headers ${target} PRECOMPILE_HEADERS)
    get_target_property(reused_headers ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR own_headers OR reused_headers)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if("-fsanitize=fuzzer-no-link" IN_LIST options)
      hovra_library_headers_of(covered headers)
    else()
      hovra_library_headers_of(plain headers)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${headers})
    target_compile_options(${target} PRIVATE -pthread)
  endforeach()
endfunction()
