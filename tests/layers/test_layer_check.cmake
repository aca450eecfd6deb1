# The layer check of cmake/layers.cmake, run on small trees: each case writes
# one source file into a tree of otherwise good files and expects the check
# to pass, or to fail naming the file, the line and the forbidden include.
# Last, VELMORA's own tree must pass.
#
#   cmake -DVELMORA_SOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P tests/layers/test_layer_check.cmake

set(check "${VELMORA_SOURCE_DIR}/cmake/layers.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")

# A stand-in for Qt's QtWidgets include folder.
set(widgets "${WORK_DIR}/QtWidgets")
file(WRITE "${widgets}/QWidget" "")
file(WRITE "${widgets}/QPushButton" "")
file(WRITE "${widgets}/qwidget.h" "")

set(failures 0)

# case(name file text expected): expected is "pass" or the error line the
# check must print for it.
function(check_case name file text expected)
  set(tree "${WORK_DIR}/${name}")
  file(WRITE "${tree}/kvt/kvt.h" "#pragma once\n")
  file(WRITE "${tree}/numeric/lsm.h" "#pragma once\n#include \"kvt/kvt.h\"\n#include <QString>\n")
  file(WRITE "${tree}/database/data_base.h" "#pragma once\n#include \"numeric/lsm.h\"\n#include <vector>\n")
  file(WRITE "${tree}/database/data_base.cpp" "#include \"data_base.h\"\n#include \"database/data_base.h\"\n")
  file(WRITE "${tree}/project/project.h" "#pragma once\n#include \"database/data_base.h\"\n")
  file(WRITE "${tree}/main/window.h" "#pragma once\n#include \"project/project.h\"\n#include <QWidget>\n")
  file(WRITE "${tree}/app/start.cpp" "#include \"main/window.h\"\n#include \"app/start.h\"\n")
  file(WRITE "${tree}/app/start.h" "#pragma once\n")
  file(WRITE "${tree}/${file}" "${text}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DVELMORA_SOURCE_DIR=${tree}" "-DVELMORA_WIDGETS_DIR=${widgets}" -P "${check}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(ok TRUE)
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      set(ok FALSE)
    endif()
  else()
    string(FIND "${err}" "${expected}" at)
    if(rc EQUAL 0 OR at LESS 0)
      set(ok FALSE)
    endif()
  endif()
  if(ok)
    message(STATUS "PASS ${name}")
  else()
    message(STATUS "FAIL ${name}: exit ${rc}, expected ${expected}\n${err}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

check_case(good_tree kvt/kvt.cpp "#include \"kvt/kvt.h\"\n" pass)
check_case(lower_layer_includes_higher database/reader.cpp
  "// reader\n#include \"database/data_base.h\"\n\n#include \"main/window.h\"\n"
  "database/reader.cpp:4: error: forbidden include \"main/window.h\": database/ must not include main/")
check_case(kvt_includes_numeric kvt/kvt.cpp "#include \"numeric/lsm.h\"\n"
  "kvt/kvt.cpp:1: error: forbidden include \"numeric/lsm.h\": kvt/ must not include numeric/")
check_case(main_includes_app main/page.cpp "#include \"main/window.h\"\n#include \"app/start.h\"\n"
  "main/page.cpp:2: error: forbidden include \"app/start.h\": main/ must not include app/")
check_case(project_includes_batch project/file.h "#pragma once\n  #  include \"batch/cli.h\"\n"
  "project/file.h:2: error: forbidden include \"batch/cli.h\": project/ must not include batch/")
check_case(relative_path_upwards database/sub/x.cpp "#include \"../../main/window.h\"\n"
  "database/sub/x.cpp:1: error: forbidden include \"../../main/window.h\": database/ must not include main/")
check_case(widgets_class_header numeric/plot.cpp "#include <QString>\n#include <QPushButton>\n"
  "numeric/plot.cpp:2: error: forbidden include <QPushButton>: numeric/ must not include a Qt Widgets header")
check_case(widgets_module_header project/view.cpp "#include <QtWidgets/QWidget>\n"
  "project/view.cpp:1: error: forbidden include <QtWidgets/QWidget>: project/ must not include a Qt Widgets header")
check_case(widgets_lowercase_header database/w.cpp "#include <qwidget.h>\n"
  "database/w.cpp:1: error: forbidden include <qwidget.h>: database/ must not include a Qt Widgets header")
check_case(main_may_use_widgets main/button.cpp "#include <QPushButton>\n#include \"kvt/kvt.h\"\n" pass)
check_case(batch_above_main batch/render.cpp "#include \"main/window.h\"\n#include \"project/project.h\"\n" pass)
check_case(batch_not_above_app batch/cli.cpp "#include \"app/start.h\"\n"
  "batch/cli.cpp:1: error: forbidden include \"app/start.h\": batch/ must not include app/")
check_case(tests_include_anything tests/gui/t.cpp "#include \"app/start.h\"\n#include <QWidget>\n" pass)
check_case(commented_include_is_not_one database/c.cpp "// #include \"main/window.h\"\n/* #include <QWidget> */\n" pass)
check_case(header_in_same_folder main/other.cpp "#include \"window.h\"\n" pass)

# VELMORA's own tree.
execute_process(COMMAND "${CMAKE_COMMAND}" "-DVELMORA_SOURCE_DIR=${VELMORA_SOURCE_DIR}"
                        "-DVELMORA_WIDGETS_DIR=${VELMORA_WIDGETS_DIR}" -P "${check}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(STATUS "PASS velmora_tree")
else()
  message(STATUS "FAIL velmora_tree:\n${err}")
  math(EXPR failures "${failures} + 1")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer check case(s) failed")
endif()
