# VELMORA's layers, and the check that keeps them: a layer's sources may
# include the headers of its own layer and of the layers below it, never of
# one above; nothing below main/ includes a Qt Widgets header.
#
#   kvt < numeric < database < project < main < app
#   batch sits above project and main (its render command draws with main/)
#   tests, bench, fuzz and tools may include anything
#
# Used two ways:
#   include(cmake/layers.cmake) + velmora_check_layers()   at configure time:
#       checks the tree now (a violation stops the configure) and adds the
#       target velmora_layers, which checks again during every build in which
#       a source changed, so an edit is caught without reconfiguring;
#   cmake -DVELMORA_SOURCE_DIR=<tree> [-DVELMORA_WIDGETS_DIR=<QtWidgets dir>]
#         -P cmake/layers.cmake
#       checks the tree <tree> once; exits non-zero listing every violation.
#
# A violation reads "<file>:<line>: error: ...", naming the include.

# What each layer may include, by top-level folder.  An include whose first
# folder is not listed here (a generated file, a system header) is not checked.
set(VELMORA_LAYERS kvt numeric database project main app batch)
set(VELMORA_LAYER_kvt kvt)
set(VELMORA_LAYER_numeric kvt numeric)
set(VELMORA_LAYER_database kvt numeric database)
set(VELMORA_LAYER_project kvt numeric database project)
set(VELMORA_LAYER_main kvt numeric database project main)
set(VELMORA_LAYER_app kvt numeric database project main app)
set(VELMORA_LAYER_batch kvt numeric database project main batch)
# The layers that must not see Qt Widgets.
set(VELMORA_NO_WIDGETS kvt numeric database project)

# Sets out_var to the violations in source_dir, one message per list item.
# widgets_dir is Qt's QtWidgets include folder (its header names are the
# Widgets headers); empty, only <QtWidgets> and <QtWidgets/...> are caught.
function(velmora_layer_violations source_dir widgets_dir out_var)
  set(widget_headers "")
  if(widgets_dir AND IS_DIRECTORY "${widgets_dir}")
    file(GLOB widget_headers RELATIVE "${widgets_dir}" "${widgets_dir}/Q*" "${widgets_dir}/q*.h")
  endif()
  set(problems "")
  foreach(layer ${VELMORA_LAYERS})
    file(GLOB_RECURSE sources "${source_dir}/${layer}/*.cpp" "${source_dir}/${layer}/*.h")
    list(SORT sources)
    foreach(src ${sources})
      file(STRINGS "${src}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      if(NOT includes)
        continue()
      endif()
      file(RELATIVE_PATH rel "${source_dir}" "${src}")
      get_filename_component(src_dir "${src}" DIRECTORY)
      foreach(line ${includes})
        set(why "")
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          set(name "${CMAKE_MATCH_1}")
          # A path relative to the file itself ("x.h", "../main/x.h") counts
          # where it lands; any other is taken from the tree's root.
          set(target "")
          if(EXISTS "${src_dir}/${name}")
            get_filename_component(target "${src_dir}/${name}" ABSOLUTE)
            file(RELATIVE_PATH target "${source_dir}" "${target}")
          elseif(NOT name MATCHES "^\\.\\./")
            set(target "${name}")
          endif()
          if(target MATCHES "^([^/]+)/")
            set(to "${CMAKE_MATCH_1}")
            list(FIND VELMORA_LAYERS "${to}" known)
            list(FIND VELMORA_LAYER_${layer} "${to}" allowed)
            if(known GREATER_EQUAL 0 AND allowed LESS 0)
              string(REPLACE ";" ", " may "${VELMORA_LAYER_${layer}}")
              set(why "${layer}/ must not include ${to}/ (it may include ${may})")
            endif()
          endif()
          set(shown "\"${name}\"")
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
          set(name "${CMAKE_MATCH_1}")
          list(FIND VELMORA_NO_WIDGETS "${layer}" no_widgets)
          if(no_widgets GREATER_EQUAL 0)
            list(FIND widget_headers "${name}" widget)
            if(name MATCHES "^QtWidgets(/|$)" OR widget GREATER_EQUAL 0)
              set(why "${layer}/ must not include a Qt Widgets header (only main/ and above may)")
            endif()
          endif()
          set(shown "<${name}>")
        endif()
        if(why)
          # file(STRINGS) gives no line numbers: find the line in the text.
          file(READ "${src}" text)
          string(FIND "${text}" "${line}" at)
          set(number 1)
          if(at GREATER 0)
            string(SUBSTRING "${text}" 0 ${at} before)
            string(REGEX MATCHALL "\n" breaks "${before}")
            list(LENGTH breaks number)
            math(EXPR number "${number} + 1")
          endif()
          list(APPEND problems "${rel}:${number}: error: forbidden include ${shown}: ${why}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${problems}" PARENT_SCOPE)
endfunction()

# Prints the violations plainly to standard error, then stops with an error.
function(velmora_report_layer_violations problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n" text "${problems}")
  message(NOTICE "${text}")
  message(FATAL_ERROR "Layer check: ${count} forbidden include(s); the layers are listed in cmake/layers.cmake.")
endfunction()

# Configure-time check and build-time target (call from the top-level
# CMakeLists.txt after the layers' targets exist).
function(velmora_check_layers)
  set(widgets_dir "")
  if(TARGET Qt6::Widgets)
    get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    foreach(d ${dirs})
      if(d MATCHES "/QtWidgets$" AND IS_DIRECTORY "${d}")
        set(widgets_dir "${d}")
      endif()
    endforeach()
  endif()
  if(NOT widgets_dir)
    find_path(VELMORA_QTWIDGETS_DIR qwidget.h PATH_SUFFIXES qt6/QtWidgets QtWidgets)
    if(VELMORA_QTWIDGETS_DIR)
      set(widgets_dir "${VELMORA_QTWIDGETS_DIR}")
    endif()
  endif()

  set(VELMORA_WIDGETS_DIR "${widgets_dir}" PARENT_SCOPE)
  velmora_layer_violations("${PROJECT_SOURCE_DIR}" "${widgets_dir}" problems)
  if(problems)
    velmora_report_layer_violations("${problems}")
  endif()

  set(globs "")
  foreach(layer ${VELMORA_LAYERS})
    list(APPEND globs "${PROJECT_SOURCE_DIR}/${layer}/*.cpp" "${PROJECT_SOURCE_DIR}/${layer}/*.h")
  endforeach()
  file(GLOB_RECURSE watched CONFIGURE_DEPENDS ${globs})
  set(stamp "${CMAKE_BINARY_DIR}/velmora_layers.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DVELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DVELMORA_WIDGETS_DIR=${widgets_dir}"
            -P "${PROJECT_SOURCE_DIR}/cmake/layers.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${watched} "${PROJECT_SOURCE_DIR}/cmake/layers.cmake"
    COMMENT "Checking the layers' includes"
    VERBATIM)
  add_custom_target(velmora_layers ALL DEPENDS "${stamp}")
  # Every library and program waits for the check, so a build of one target
  # alone (e.g. --target velmora) is checked too.
  foreach(t kvt velmora_numeric velmora_database velmora_project velmora_base velmora_pages velmora_start
            velmora_windows velmora_window_module velmora_batch_core velmora velmora-batch velmora-batch-render)
    if(TARGET ${t})
      add_dependencies(${t} velmora_layers)
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT VELMORA_SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DVELMORA_SOURCE_DIR=<tree> [-DVELMORA_WIDGETS_DIR=<dir>] -P cmake/layers.cmake")
  endif()
  velmora_layer_violations("${VELMORA_SOURCE_DIR}" "${VELMORA_WIDGETS_DIR}" problems)
  if(problems)
    velmora_report_layer_violations("${problems}")
  endif()
endif()
