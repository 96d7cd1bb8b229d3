# Helpers shared by the folders' CMakeLists.

# vyk_glob_sources(<out-var> <folder>...) : every .cpp/.h below the folders,
# re-globbed at each build.
function(vyk_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# vyk_add_test_files(<folder> LIBS <libs...> UNIT_PIECES <regex> <libs> ...)
# Every tests/<folder>/*_test.cpp becomes one test program. Its label comes
# from its name: *_unit_test.cpp, *_ui_test.cpp, *_integration_test.cpp.
# A unit test links the Qt Core test support and vyk_core only, plus the
# libraries of each UNIT_PIECES pair whose regex matches its name (pieces
# without widgets, such as the device link); a widget include in a unit test
# therefore fails the build. The other tests link the widget test support and
# LIBS. An integration test whose name matches a HEADLESS regex links as a
# unit test does (no Qt Widgets), and the build refuses a widget header in it.
# A unit or ui program is one CTest test named after its target; an
# integration program is one CTest test per case, named Suite.Case.
# Programs named in VYK_ASAN_TESTS also get the label "asan". Integration
# programs depend on the target vyk_test_programs when it exists.
function(vyk_add_test_files folder)
  cmake_parse_arguments(ARG "" "" "LIBS;UNIT_PIECES;HEADLESS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "_unit_test$")
      set(label unit)
    elseif(name MATCHES "_ui_test$")
      set(label ui)
    elseif(name MATCHES "_integration_test$")
      set(label integration)
    else()
      message(FATAL_ERROR "${src}: test files end in _unit_test, _ui_test or _integration_test")
    endif()
    set(target ${folder}_${name})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(headless FALSE)
    foreach(regex IN LISTS ARG_HEADLESS)
      if(name MATCHES "${regex}")
        set(headless TRUE)
      endif()
    endforeach()
    if(label STREQUAL "unit" OR headless)
      set(libs vyk_test_support_core vyk_core)
      set(pieces ${ARG_UNIT_PIECES})
      while(pieces)
        list(POP_FRONT pieces regex piece)
        if(name MATCHES "${regex}")
          list(APPEND libs ${piece})
        endif()
      endwhile()
    else()
      set(libs vyk_test_support ${ARG_LIBS})
    endif()
    target_link_libraries(${target} PRIVATE ${libs})
    # The tests may address the settings model by a setting's name
    # ("CloudLimit(0).Value"), as the file and the bus do; the program's own
    # code names a setting by its handle, and the model's readers by name are
    # marked deprecated so that a name there fails the build.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    if(headless)
      vyk_refuse_widget_headers(${target})
    endif()
    if(label STREQUAL "integration" AND TARGET vyk_test_programs)
      # Integration tests start the built programs (the main program, the
      # simulated unit, the command-line client, the loader, the reset tool,
      # the adapter library): building one test builds what it starts.
      add_dependencies(${target} vyk_test_programs)
    endif()
    if(label STREQUAL "integration")
      # One CTest test per case: each starts its own programs, bus session
      # and serial line, and a case that hangs is cut off alone. The cases
      # are listed when the program is linked, not by ctest, which would
      # start every program one after the other before the first test runs.
      gtest_discover_tests(${target}
        DISCOVERY_MODE POST_BUILD
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT 300)
    else()
      # One CTest test per program, named after it: one process runs all its
      # cases (the test main still gives each case fresh HOME and XDG
      # folders). A failure shows gtest's output, which names the case; run
      # one case with the program's --gtest_filter.
      set(labels ${label})
      if(target IN_LIST VYK_ASAN_TESTS)
        list(APPEND labels asan)
      endif()
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${labels}" TIMEOUT 600)
    endif()
    if(label STREQUAL "integration" AND target IN_LIST VYK_ASAN_TESTS)
      # gtest_discover_tests passes one label only; ctest reads this file
      # after the discovered tests and gives them both. A program that was
      # not built is one failing test, <target>_NOT_BUILT, in the asan run.
      set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
      file(WRITE ${labels_file}
        "if(DEFINED ${target}_TESTS)\n"
        "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${label};asan\")\n"
        "else()\n"
        "  set_tests_properties(${target}_NOT_BUILT PROPERTIES LABELS asan)\n"
        "endif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
  endforeach()
endfunction()

# vyk_target_source_paths(<target> <out>) : the target's sources as absolute
# paths, for the header checks below.
function(vyk_target_source_paths target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(paths)
  foreach(src IN LISTS sources)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    list(APPEND paths "${src}")
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# vyk_refuse_widget_headers(<target>) : the target's sources may not include a
# Qt Widgets header. A check runs before the target compiles (and again when
# one of its sources changes) and fails the build naming the file and the
# header. A library without widgets would otherwise still compile such an
# include, as the Qt headers all sit under one include folder.
function(vyk_refuse_widget_headers target)
  vyk_target_source_paths(${target} paths)
  if(NOT VYK_QT_WIDGETS_INCLUDE_DIR)
    get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/QtWidgets$" AND EXISTS "${dir}/QWidget")
        set(VYK_QT_WIDGETS_INCLUDE_DIR "${dir}" CACHE INTERNAL "")
      endif()
    endforeach()
    if(NOT VYK_QT_WIDGETS_INCLUDE_DIR)
      message(FATAL_ERROR "vyk_refuse_widget_headers: the Qt Widgets include folder was not found")
    endif()
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_widget_check_files.txt)
  list(JOIN paths "\n" text)
  file(GENERATE OUTPUT ${list_file} CONTENT "${text}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_no_widget_headers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES_LIST=${list_file} -DWIDGETS_DIR=${VYK_QT_WIDGETS_INCLUDE_DIR}
            -DLIBRARY=${target} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/VykNoWidgetHeaders.cmake
    DEPENDS ${paths} ${list_file} ${CMAKE_SOURCE_DIR}/cmake/VykNoWidgetHeaders.cmake
    COMMENT "Checking that ${target} includes no Qt Widgets header"
    VERBATIM)
  add_custom_target(${target}_no_widget_headers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_widget_headers)
endfunction()

# vyk_refuse_folder_headers(<target> FOLDERS <folder>...) : the target's
# sources may not include a header of the named folders (the layers above the
# target's own). Checked as vyk_refuse_widget_headers checks widget headers:
# before the target compiles, naming the file and the header.
function(vyk_refuse_folder_headers target)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    message(FATAL_ERROR "vyk_refuse_folder_headers(${target}): no FOLDERS")
  endif()
  vyk_target_source_paths(${target} paths)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_folder_check_files.txt)
  list(JOIN paths "\n" text)
  file(GENERATE OUTPUT ${list_file} CONTENT "${text}\n")
  list(JOIN ARG_FOLDERS "," folders)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_no_folder_headers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES_LIST=${list_file} -DFOLDERS=${folders}
            -DLIBRARY=${target} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/VykNoFolderHeaders.cmake
    DEPENDS ${paths} ${list_file} ${CMAKE_SOURCE_DIR}/cmake/VykNoFolderHeaders.cmake
    COMMENT "Checking that ${target} includes no header of ${folders}"
    VERBATIM)
  add_custom_target(${target}_no_folder_headers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_no_folder_headers)
endfunction()

# vyk_set_test_costs(<test> <seconds> ...) : ctest starts the costlier tests
# first. It orders a parallel run by the times it measured in earlier runs
# (Testing/Temporary/CTestCostData.txt) and, for a test it has not measured
# yet, by the test's COST. A fresh build has measured nothing: without these
# costs it starts the tests in the order they were declared, and the long
# integration cases, declared last, end the run alone. A test declared by
# add_test gets its COST here; a case found by gtest_discover_tests gets it
# from a file that ctest reads after the cases' own (a name that no longer
# exists is ignored there). Refresh the list from a run's measured times:
#   cmake -DCOST_DATA=build/Testing/Temporary/CTestCostData.txt -P cmake/VykTestCosts.cmake
function(vyk_set_test_costs)
  set(pairs ${ARGN})
  set(text "# Written by vyk_set_test_costs: the cost of each known long test case.\n")
  while(pairs)
    list(POP_FRONT pairs name seconds)
    if(TEST "${name}")
      set_tests_properties("${name}" PROPERTIES COST ${seconds})
    else()
      string(APPEND text "set_tests_properties([=[${name}]=] PROPERTIES COST ${seconds})\n")
    endif()
  endwhile()
  set(costs_file ${CMAKE_CURRENT_BINARY_DIR}/vyk_test_costs.cmake)
  file(WRITE ${costs_file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${costs_file})
endfunction()
