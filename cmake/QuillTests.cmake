# Test registration shared by every tests/<role>/ folder.
#
# quill_glob_tests(<role-library> [LIBS extra...])
#   Every tst_<name>.cpp in the calling folder becomes the QtTest executable
#   tst_<name>, linked with the role library and Qt Test, registered with
#   CTest and run with the offscreen platform. A file named tst_hostile_*.cpp
#   also gets the label "hostile", one named tst_threads_*.cpp (work across
#   threads) the label "threads"; the sanitizer trees run only those.
#
# quill_label_tests(<label> <test>...)
#   Adds a label to tests registered in the calling folder that exist in this
#   tree (a sanitizer tree builds only some roles). The AddressSanitizer tree
#   runs the "roundtrip" tests, which open, save and reopen documents, beside
#   the hostile and thread-crossing ones.
#
# Tests find their inputs through compile definitions:
#   QUILL_TEST_DATA  tests/data in the source tree
#   QUILL_TEST_TMP   a scratch folder in the build tree for this test
#   QUILL_INSPECT    the quillmark-inspect executable, when it is built
#   QUILL_READER_FONTCONFIG  the fontconfig file outside readers are given
#                    (tests/common/reader_fonts.h), when the caller set it
function(quill_glob_tests role_lib)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS test_sources)
    get_filename_component(name ${src} NAME_WE)
    quill_add_test(${name} SOURCES ${src} LIBS ${role_lib} ${ARG_LIBS})
  endforeach()
endfunction()

function(quill_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Core Qt6::Test)
  # Helpers shared by the tests of every role (outside programs, pixel comparisons).
  target_include_directories(${name} PRIVATE ${QUILL_SOURCE_ROOT}/tests/common)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp)
  file(MAKE_DIRECTORY ${scratch})
  target_compile_definitions(${name} PRIVATE
    QUILL_TEST_DATA="${QUILL_SOURCE_ROOT}/tests/data"
    QUILL_TEST_TMP="${scratch}")
  if(QUILL_READER_FONTCONFIG)
    target_compile_definitions(${name} PRIVATE QUILL_READER_FONTCONFIG="${QUILL_READER_FONTCONFIG}")
  endif()
  if(TARGET quillmark-inspect)
    target_compile_definitions(${name} PRIVATE QUILL_INSPECT="$<TARGET_FILE:quillmark-inspect>")
    add_dependencies(${name} quillmark-inspect)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(labels "")
  if(name MATCHES "^tst_hostile_")
    list(APPEND labels hostile)
  endif()
  if(name MATCHES "^tst_threads_")
    list(APPEND labels threads)
  endif()
  # One hang bound per test: Qt Test's own watchdog (five minutes for a test
  # function with all its data rows) is raised to CTest's time-out, so that a
  # table of heavy rows under a sanitizer on a busy machine is stopped only
  # by the bound that stops every hung test.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=600000"
    TIMEOUT 600
    LABELS "${labels}")
endfunction()

function(quill_label_tests label)
  foreach(name IN LISTS ARGN)
    if(TARGET ${name})
      set_property(TEST ${name} APPEND PROPERTY LABELS ${label})
    endif()
  endforeach()
endfunction()
