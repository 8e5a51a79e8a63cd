# Builds the fixture in link_check/ with the project's link check and expects
# the check of the library that calls upward to stop the build, naming the
# symbol, while the check of the library that calls only what it links passes.
# Run with cmake -DWQ_SOURCE_DIR=<tree> -DWORK_DIR=<empty folder> -P.
set(fixture ${CMAKE_CURRENT_LIST_DIR}/link_check)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${WORK_DIR} -G Ninja -DWQ_SOURCE_DIR=${WQ_SOURCE_DIR}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the fixture does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target ground_link_check
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "the check of a library whose calls all resolve failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target calls_up_link_check
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(built EQUAL 0)
    message(FATAL_ERROR "a call into a library that is not linked passed the link check:\n${out}")
endif()
if(NOT out MATCHES "AboveValue")
    message(FATAL_ERROR "the link check stopped without naming the undefined call:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
