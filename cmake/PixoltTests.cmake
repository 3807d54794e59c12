# pixolt_add_test(NAME <name> SOURCES <files...> [UI] [SANITIZE] [LABELS <labels...>])
#
# A GoogleTest executable run by ctest. Core tests get a QGuiApplication on the
# offscreen platform (fonts and painting work, no windows); UI tests get a
# QApplication and Qt's test helpers for clicks and keys. SANITIZE marks the tests that the AddressSanitizer build runs
# too (label "sanitize"). Every test gets a private settings folder and runtime
# folder, so no test ever touches the user's settings.
find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)
if(NOT TARGET sanitized_tests)
  add_custom_target(sanitized_tests)
endif()

function(pixolt_add_test)
  cmake_parse_arguments(T "UI;SANITIZE" "NAME" "SOURCES;LABELS" ${ARGN})
  if(PIXOLT_SANITIZE AND NOT T_SANITIZE)
    return()
  endif()
  if(T_UI)
    set(main ${PROJECT_SOURCE_DIR}/tests/common/main_ui.cpp)
  else()
    set(main ${PROJECT_SOURCE_DIR}/tests/common/main_core.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${main} ${PROJECT_SOURCE_DIR}/tests/common/TestEnv.cpp)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    PIXOLT_TESTIMAGES="${PROJECT_SOURCE_DIR}/../shared/testimages"
    PIXOLT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PIXOLT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_UI)
    target_link_libraries(${T_NAME} PRIVATE pixoltx_ui Qt6::Test GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE pixoltx_core GTest::gtest GTest::gmock)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    add_dependencies(sanitized_tests ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1"
    LABELS "${labels}")
endfunction()
