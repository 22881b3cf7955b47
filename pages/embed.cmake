# cmake -DOUTPUT=assets.h -DFILES="name=path;..." -P embed.cmake
# Writes a header with each file's bytes as a string array: the pages'
# HTML, CSS and script stay files of their own in the repository, and the
# page tools carry them, so a page is written from them anywhere.
set(content "// Made by CMake from the files named below; edit those.\n#include <cstddef>\n")
foreach(entry IN LISTS FILES)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND content "// ${path}\nconstexpr char ${name}[] = {${bytes} '\\0'};\n"
                        "constexpr std::size_t ${name}_size = ${size};\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
