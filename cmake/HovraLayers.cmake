# The libraries in layers, lowest first. A library may link and include libraries of the
# layers below its own, never one of its own layer or above: a lower layer
# reaches an upper one only through a hook the upper one installs at start-up.
# Libraries of one layer are separated by commas.
set(HOVRA_LAYERS
  hv_foundation
  hv_storage
  hv_net,hv_image,hv_audio
  hv_ui
  hv_json,hv_regex,hv_values,hv_oauth
  hv_appstate,hv_reachability,hv_links
  hv_server,hv_twitter_engine,hv_fbconnect
  hv_library,hv_views,hv_pickers,hv_sa_oauth
  hv_tablescreen,hv_cells
  hv_localplayer,hv_nowplaying,hv_browse,hv_settings,hv_tutorials
  hv_help,hv_sharing
  hv_twitter
  hv_facebook
  hv_app
)

function(hovra_layer_of target result)
  set(index 1)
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

# Fails the configuration when a library links or includes one of its own
# layer or above, or when a library of ours has no layer.
function(hovra_check_layers)
  set(all_targets)
  foreach(directory IN ITEMS Platform Classes)
    hovra_collect_targets("${PROJECT_SOURCE_DIR}/${directory}" all_targets)
  endforeach()
  hovra_check_links("${all_targets}" link_problems)
  hovra_check_includes("${all_targets}" include_problems)
  set(problems ${link_problems} ${include_problems})
  if(problems)
    string(REPLACE ";" "\n  " text "${problems}")
    message(FATAL_ERROR "Libraries and folders must only use layers below their own:\n  ${text}")
  endif()
endfunction()

function(hovra_check_links all_targets result)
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
  set(${result} ${problems} PARENT_SCOPE)
endfunction()

# Each library is one folder, so a header's folder names its library and
# layer. A quoted include is read from the project's root, else from the
# including file's folder; headers outside every library's folder (generated
# ones, the tests' support) are not checked.
#
# Folders show the layers too: a top-level folder (Classes/<name>,
# Platform/<name>) stands at the highest layer of the libraries inside it,
# and an include that leaves its own top-level folder reaches only folders
# below the including library, so no arrow between folders runs up.
function(hovra_check_includes all_targets result)
  set(folders)
  set(groups)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND target MATCHES "^hv_")
      get_target_property(folder ${target} SOURCE_DIR)
      list(APPEND folders "${folder}")
      set(library_in_${folder} ${target})
      hovra_top_folder("${folder}" group)
      hovra_layer_of(${target} layer)
      if(NOT DEFINED group_layer_${group} OR layer GREATER group_layer_${group})
        set(group_layer_${group} ${layer})
      endif()
    endif()
  endforeach()
  set(problems)
  foreach(folder IN LISTS folders)
    set(own_target ${library_in_${folder}})
    hovra_layer_of(${own_target} own)
    hovra_top_folder("${folder}" own_group)
    file(GLOB files "${folder}/*.h" "${folder}/*.cpp")
    foreach(file IN LISTS files)
      file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${file}")
      file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
        if(EXISTS "${PROJECT_SOURCE_DIR}/${included}")
          get_filename_component(header_folder "${PROJECT_SOURCE_DIR}/${included}" DIRECTORY)
        else()
          get_filename_component(header_folder "${folder}/${included}" DIRECTORY)
        endif()
        get_filename_component(header_folder "${header_folder}" ABSOLUTE)
        hovra_top_folder("${header_folder}" their_group)
        if(their_group AND NOT their_group STREQUAL own_group AND DEFINED group_layer_${their_group})
          set(theirs ${group_layer_${their_group}})
          if(theirs GREATER_EQUAL own)
            file(RELATIVE_PATH group_shown "${PROJECT_SOURCE_DIR}" "${their_group}")
            list(APPEND problems "${shown} (${own_target}, layer ${own}) includes ${included} from the folder ${group_shown} (layer ${theirs})")
            continue()
          endif()
        endif()
        set(their_target ${library_in_${header_folder}})
        if(NOT their_target OR their_target STREQUAL own_target)
          continue()
        endif()
        hovra_layer_of(${their_target} theirs)
        if(theirs GREATER_EQUAL own)
          list(APPEND problems "${shown} (${own_target}, layer ${own}) includes ${included} (${their_target}, layer ${theirs})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${result} ${problems} PARENT_SCOPE)
endfunction()

# The top-level folder of a path of ours (Classes/<name> or Platform/<name>),
# empty for a path outside both.
function(hovra_top_folder path result)
  set(top "")
  foreach(root IN ITEMS Classes Platform)
    string(LENGTH "${PROJECT_SOURCE_DIR}/${root}/" length)
    string(SUBSTRING "${path}/" 0 ${length} start)
    if(start STREQUAL "${PROJECT_SOURCE_DIR}/${root}/")
      string(SUBSTRING "${path}/" ${length} -1 rest)
      string(REGEX REPLACE "/.*$" "" name "${rest}")
      if(name)
        set(top "${PROJECT_SOURCE_DIR}/${root}/${name}")
      endif()
    endif()
  endforeach()
  set(${result} "${top}" PARENT_SCOPE)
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
