# cmake -DRSVG=rsvg-convert -DPICTURE=file.svg -DPNG=file.png -P render_picture.cmake
# Renders a picture as a PNG: the renderer must accept it and draw a picture
# of plausible size, not an empty or a broken one.
execute_process(COMMAND ${RSVG} -o ${PNG} ${PICTURE} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PICTURE} does not render: ${err}")
endif()
file(SIZE ${PNG} size)
file(READ ${PNG} signature LIMIT 8 HEX)
file(REMOVE ${PNG})
if(NOT signature STREQUAL "89504e470d0a1a0a" OR size LESS 8000)
  message(FATAL_ERROR "${PICTURE} renders as ${size} bytes of ${signature}: no picture")
endif()
