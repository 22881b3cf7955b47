# cmake -DOUTPUT=assets.h -DFILES="name=path;..." -P embed.cmake
# Writes a header with each file's bytes as a string array: the pages'
# HTML, CSS and script stay files of their own in the repository, and the
# page tools carry them, so a page is written from them anywhere. Entries
# of one name are joined in their order into one array (a page's script
# from its modules).
set(names "")
foreach(entry IN LISTS FILES)
  string(REGEX REPLACE "=.*" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  list(FIND names ${name} known)
  if(known EQUAL -1)
    list(APPEND names ${name})
    set(bytes_${name} "")
    set(size_${name} 0)
    set(paths_${name} "")
  endif()
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${size_${name}} + ${length} / 2")
  set(size_${name} ${size})
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND bytes_${name} "${bytes}")
  string(APPEND paths_${name} "// ${path}\n")
endforeach()
set(content "// Made by CMake from the files named below; edit those.\n#include <cstddef>\n")
foreach(name IN LISTS names)
  string(APPEND content "${paths_${name}}constexpr char ${name}[] = {${bytes_${name}} '\\0'};\n"
                        "constexpr std::size_t ${name}_size = ${size_${name}};\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
