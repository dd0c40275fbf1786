# hogpile_test(NAME SOURCES ... LIBS ...): one GoogleTest binary registered with ctest.
find_package(GTest REQUIRED)
include(GoogleTest)

function(hogpile_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # What the tests share (support/...).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HOGPILE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HOGPILE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(env "")
  if(SANITIZE)
    # System libraries keep process-long caches; see the suppression file.
    set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${env}")
endfunction()
