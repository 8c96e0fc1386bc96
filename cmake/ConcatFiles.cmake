# Joins files end to end, in the order given, into one:
#   cmake -DOUTPUT=joined.js "-DINPUTS=a.js;b.js" -P ConcatFiles.cmake
if(NOT DEFINED OUTPUT OR NOT DEFINED INPUTS)
    message(FATAL_ERROR "ConcatFiles.cmake needs OUTPUT and INPUTS")
endif()
set(joined "")
foreach(input IN LISTS INPUTS)
    file(READ ${input} text)
    string(APPEND joined "${text}")
endforeach()
file(WRITE ${OUTPUT} "${joined}")
