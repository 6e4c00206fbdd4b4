# Types INPUT into PROGRAM and compares its standard output byte for byte with EXPECTED.
# Fails, printing a diff, on any difference, on output to standard error, or on an exit
# status other than 0.
execute_process(
    COMMAND ${PROGRAM}
    INPUT_FILE "${INPUT}"
    OUTPUT_FILE "${ACTUAL}"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}\n${errors}")
endif()
if(NOT errors STREQUAL "")
    message(FATAL_ERROR "standard error is not empty:\n${errors}")
endif()
execute_process(
    COMMAND diff -u --label expected --label actual "${EXPECTED}" "${ACTUAL}"
    RESULT_VARIABLE different
    OUTPUT_VARIABLE diff
)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${diff}")
endif()
