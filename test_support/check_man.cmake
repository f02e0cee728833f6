# Renders the man page PAGE with groff and fails on any warning it prints.
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "groff on ${PAGE} (status ${result}):\n${out}${err}")
endif()
