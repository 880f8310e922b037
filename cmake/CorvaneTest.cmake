include(GoogleTest)
# corvane_add_gtest(<name> LABEL <unit|window|net|e2e> SOURCES ... LIBS ... [QT])
# Builds one GoogleTest executable and registers its tests with ctest under the label.
# QT: the executable gets the main() that creates a QApplication (offscreen).
function(corvane_add_gtest name)
  cmake_parse_arguments(ARG "QT" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_warnings GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE corvane_testmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(props LABELS ${ARG_LABEL})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};QTWEBENGINE_DISABLE_SANDBOX=1"
    NO_PRETTY_VALUES)
endfunction()
