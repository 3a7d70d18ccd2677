# Speech-bubble frames, the generic avatar and the mark and media icons of the chat, bookmark
# and table pages, drawn by resources/pictures/pictures.cpp. One name a line; each must be a
# row of the generator's own table.
set(PDEXPORT_PICTURES
    message-top-l.png message-top-c.png message-top-r.png
    message-middle-l.png message-bg.png message-middle-r.png
    message-bot-l.png message-bot-c.png message-bot-r.png
    imessage-top-l.png imessage-top-c.png imessage-top-r.png
    imessage-middle-l.png imessage-bg.png imessage-middle-r.png
    imessage-bot-l.png imessage-bot-c.png imessage-bot-r.png
    rmessage-top-l.png rmessage-top-c.png rmessage-top-r.png
    rmessage-middle-l.png rmessage-bg.png rmessage-middle-r.png
    rmessage-bot-l.png rmessage-bot-c.png rmessage-bot-r.png
    exclamation.png
    del_msg_recv.png
    del_msg_send.png
    broadcast.png
    msglike.png
    msgnolike.png
    user-logo.png
    audio.png
    video.png
    vcard.png
    location.png
    picture.png
    document.png
    deleted.png
    crypted.png
    crypteddeleted.png
)

add_executable(pdexport_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures/pictures.cpp)
target_link_libraries(pdexport_pictures PRIVATE Qt5::Gui)
# Built for the build machine only; it lands beside the library's binaries but is not installed.
set_target_properties(pdexport_pictures PROPERTIES AUTOMOC OFF)

set(pdexport_picture_files "")
foreach(picture ${PDEXPORT_PICTURES})
    list(APPEND pdexport_picture_files ${PDEXPORT_RESOURCE_DIR}/Emoji_files/${picture})
endforeach()

add_custom_command(OUTPUT ${pdexport_picture_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:pdexport_pictures> ${PDEXPORT_RESOURCE_DIR}/Emoji_files ${PDEXPORT_PICTURES}
    DEPENDS pdexport_pictures
    COMMENT "Drawing the page pictures"
    VERBATIM)
add_custom_target(pdexport_pictures_png DEPENDS ${pdexport_picture_files})
add_dependencies(pdexport_resources pdexport_pictures_png)
