# cmake/SourceCheck.cmake on a tiny project written here: it configures
# while every source file is in a target and stops, naming the file, once a
# file that no target lists is present.
# Run as: cmake -DROOT=<checkout> -DWORK=<scratch folder> -P source-check-test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/lib)
file(WRITE ${WORK}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(sourcecheck LANGUAGES CXX)
add_subdirectory(src/lib)
include(${ROOT}/cmake/SourceCheck.cmake)
hogpile_check_sources(DIRS src)
")
file(WRITE ${WORK}/src/lib/CMakeLists.txt "add_library(lib STATIC Listed.cpp)\n")
file(WRITE ${WORK}/src/lib/Listed.cpp "int listed() { return 1; }\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a project whose sources are all listed failed to configure:\n${out}${err}")
endif()

file(WRITE ${WORK}/src/lib/Forgotten.cpp "int forgotten() { return 2; }\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "a source file in no target was accepted:\n${out}${err}")
endif()
if(NOT err MATCHES "src/lib/Forgotten.cpp")
  message(FATAL_ERROR "the error does not name the unlisted file:\n${err}")
endif()
if(err MATCHES "Listed.cpp")
  message(FATAL_ERROR "the error names a listed file:\n${err}")
endif()
message(STATUS "source check: all cases hold")
