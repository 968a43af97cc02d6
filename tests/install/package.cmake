# Builds the Debian package from what is built already; an old package never stands in for a failed one.
file(GLOB old ${PACKAGE_DIR}/*.deb)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake WORKING_DIRECTORY ${BUILD}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
