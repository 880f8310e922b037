include(GoogleTest)
# corvane_add_gtest(<name> LABEL <unit|window|net|e2e> SOURCES ... LIBS ... [QT] [SERIAL])
# Builds one GoogleTest executable and registers its tests with ctest under the label.
# QT: the executable gets the main() that creates a QApplication.
# SERIAL: its tests run alone (they drive another program's window through the
# display's shared pointer and keyboard focus).
# Tests run offscreen, except those labelled e2e, which run on the display
# they are given (Xvfb in CI). Other variables the tests need have defaults in
# the test main: gtest_discover_tests passes only one ENVIRONMENT entry on.
#
# corvane_<label>_tests builds what the tests of one label run, and nothing
# else, so that a build for one kind of test (the sanitizer build) need not
# build every program and test.
function(corvane_label_needs label)
  if(NOT TARGET corvane_${label}_tests)
    add_custom_target(corvane_${label}_tests)
  endif()
  add_dependencies(corvane_${label}_tests ${ARGN})
endfunction()

function(corvane_add_gtest name)
  cmake_parse_arguments(ARG "QT;SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_warnings GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE corvane_testmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_LABEL STREQUAL "e2e")
    set(platform "CORVANE_E2E=1")
  else()
    set(platform "QT_QPA_PLATFORM=offscreen")
  endif()
  set(serial "")
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  corvane_label_needs(${ARG_LABEL} ${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT ${platform} ${serial}
    NO_PRETTY_VALUES)
endfunction()
