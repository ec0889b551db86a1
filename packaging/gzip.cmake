# cmake -DIN=file -DOUT=file.gz -P gzip.cmake: compresses the way Debian wants (best, and no
# name or time stamp in the header, so that the result depends on the contents alone).
execute_process(COMMAND gzip -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "gzip ${IN}: ${rc}")
endif()
