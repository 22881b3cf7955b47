# cmake -DPROGRAM=path -DSOURCE=file.c -P fwrite_program.cmake
# Runs PROGRAM and writes SOURCE: a C program that writes the same bytes to
# standard output with a single fwrite.
execute_process(COMMAND ${PROGRAM} OUTPUT_FILE ${SOURCE}.out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${status}")
endif()
file(READ ${SOURCE}.out bytes HEX)
file(REMOVE ${SOURCE}.out)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
file(WRITE ${SOURCE} "#include <stdio.h>

static const unsigned char bytes[] = {${bytes}};

int main(void)
{
    return fwrite(bytes, 1, sizeof bytes, stdout) == sizeof bytes ? 0 : 1;
}
")
