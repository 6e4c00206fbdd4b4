# Types INPUT into PROGRAM and compares its standard output byte for byte with EXPECTED.
# Fails, printing a diff, on any difference, on output to standard error, or on an exit
# status other than 0. A program that runs away is stopped: after 60 seconds, or when its output
# file reaches 16 MiB (ulimit -f counts blocks of 512 bytes in sh).
execute_process(
    COMMAND sh -c "ulimit -f 32768; exec \"\$@\"" sh ${PROGRAM}
    TIMEOUT 60
    INPUT_FILE "${INPUT}"
    OUTPUT_FILE "${ACTUAL}"
    ERROR_FILE "${ACTUAL}.err"
    RESULT_VARIABLE status
)
file(READ "${ACTUAL}.err" errors)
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
