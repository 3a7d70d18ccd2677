# The 467 emoji pictures, drawn from Debian's colour emoji font, and the SMS page's attachment
# icons. The font's licence notice goes with them.
find_program(PDEXPORT_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PDEXPORT_SYSTEM_PYTHON python3)
set(PDEXPORT_EMOJI_FONT /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf
    CACHE FILEPATH "Colour emoji font the emoji pictures are drawn from")
set(PDEXPORT_EMOJI_FONT_NOTICE /usr/share/doc/fonts-noto-color-emoji/copyright
    CACHE FILEPATH "Licence notice of the colour emoji font")
set(PDEXPORT_EMOJI_HEIGHT 22)

set(emoji_dir ${PDEXPORT_RESOURCE_DIR}/Emoji_files)
set(emoji_table ${PROJECT_SOURCE_DIR}/src/emoji/emojihelper.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${emoji_table})

# The picture names come from the table's rows, so the build knows every file it makes.
file(STRINGS ${emoji_table} emoji_rows REGEX "^ +\\{\"[0-9A-F ]+\", +\"[0-9A-F ]+\", +\"[a-z]+_[0-9][0-9]_[0-9][0-9]\\.png\"\\},$")
set(emoji_pictures)
foreach(row ${emoji_rows})
    string(REGEX REPLACE ".*\"([a-z]+_[0-9][0-9]_[0-9][0-9]\\.png)\".*" "\\1" picture "${row}")
    list(APPEND emoji_pictures ${emoji_dir}/${picture})
endforeach()

add_custom_command(OUTPUT ${emoji_pictures}
    COMMAND ${PDEXPORT_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/emoji_pictures.py
        ${emoji_table} ${PDEXPORT_EMOJI_FONT} ${emoji_dir} ${PDEXPORT_EMOJI_HEIGHT}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/emoji_pictures.py ${emoji_table} ${PDEXPORT_EMOJI_FONT}
    COMMENT "Drawing the emoji pictures"
    VERBATIM)

set(sms_pictures)
foreach(icon sms_audio sms_map sms_image sms_video)
    list(APPEND sms_pictures ${emoji_dir}/${icon}.png)
endforeach()
add_custom_command(OUTPUT ${sms_pictures}
    COMMAND ${PDEXPORT_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/sms_pictures.py ${emoji_dir}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sms_pictures.py
    COMMENT "Drawing the SMS page pictures"
    VERBATIM)

add_custom_command(OUTPUT ${emoji_dir}/NotoColorEmoji-COPYRIGHT.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${emoji_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${PDEXPORT_EMOJI_FONT_NOTICE}
        ${emoji_dir}/NotoColorEmoji-COPYRIGHT.txt
    DEPENDS ${PDEXPORT_EMOJI_FONT_NOTICE}
    VERBATIM)

add_custom_target(pdexport_emoji_pictures
    DEPENDS ${emoji_pictures} ${sms_pictures} ${emoji_dir}/NotoColorEmoji-COPYRIGHT.txt)
add_dependencies(pdexport_resources pdexport_emoji_pictures)
