# kivo_add_test(NAME [GUI] SOURCES ... LIBS ... [LABELS ...])
# Builds one GoogleTest program and registers its cases with CTest. GUI tests
# get a QApplication on Qt's offscreen platform, the others a QCoreApplication.
# Test programs live in bin/ beside the bundle folder, which is where Bundle
# looks by default; ThreadSanitizer options come from the Makefile's environment
# (a list-valued ENVIRONMENT does not survive test discovery on CMake 3.25).
include(GoogleTest)
function(kivo_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kivo_testsupport_gui)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} kivo_testsupport)
  endif()
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
