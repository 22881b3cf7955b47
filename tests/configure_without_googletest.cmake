# cmake -DSOURCE=dir -DBUILD=dir -P configure_without_googletest.cmake
# Configures the project in the scratch folder BUILD with GoogleTest hidden
# from find_package: the configure must fail with one line that names the
# Debian package to install.
file(REMOVE_RECURSE ${BUILD})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE ${BUILD})
if(status EQUAL 0)
  message(FATAL_ERROR "the configure passed without GoogleTest")
endif()
if(NOT err MATCHES "\n  The tests need GoogleTest: install the Debian package libgtest-dev\\.\n")
  message(FATAL_ERROR "the configure failed without naming libgtest-dev:\n${err}")
endif()
