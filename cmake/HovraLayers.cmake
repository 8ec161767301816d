# The libraries in layers, lowest first. A library may link libraries of the
# layers below its own, never one of its own layer or above: a lower layer
# reaches an upper one only through a hook the upper one installs at start-up.
# Libraries of one layer are separated by commas.
set(HOVRA_LAYERS
  hv_foundation
  hv_storage
  hv_net,hv_image,hv_audio
  hv_ui
  hv_json,hv_regex,hv_server_helpers
  hv_appstate,hv_reachability
  hv_server
  hv_library,hv_shell_views
  hv_localplayer,hv_nowplaying,hv_browse
  hv_shell
)

function(hovra_layer_of target result)
  set(index 0)
  foreach(layer IN LISTS HOVRA_LAYERS)
    string(REPLACE "," ";" members "${layer}")
    if(target IN_LIST members)
      set(${result} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} -1 PARENT_SCOPE)
endfunction()

# Fails the configuration when a library links one of its own layer or
# above, or when a library of ours has no layer.
function(hovra_check_layers)
  set(all_targets)
  foreach(directory IN ITEMS Platform Classes)
    hovra_collect_targets("${PROJECT_SOURCE_DIR}/${directory}" all_targets)
  endforeach()
  set(problems)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT target MATCHES "^hv_")
      continue()
    endif()
    hovra_layer_of(${target} own)
    if(own EQUAL -1)
      list(APPEND problems "${target} has no layer in cmake/HovraLayers.cmake")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(linked IN LISTS links)
      if(NOT linked MATCHES "^hv_")
        continue()
      endif()
      hovra_layer_of(${linked} theirs)
      if(theirs GREATER_EQUAL own)
        list(APPEND problems "${target} (layer ${own}) links ${linked} (layer ${theirs})")
      endif()
    endforeach()
  endforeach()
  if(problems)
    string(REPLACE ";" "\n  " text "${problems}")
    message(FATAL_ERROR "Libraries must only link layers below their own:\n  ${text}")
  endif()
endfunction()

function(hovra_collect_targets directory result)
  get_property(here DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(below DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  set(found ${${result}} ${here})
  foreach(subdirectory IN LISTS below)
    hovra_collect_targets("${subdirectory}" found)
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
