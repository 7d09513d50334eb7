# Music of the demo content: each note list content/music/trackNN.txt becomes <build>/music/trackNN.ogg, the
# game's music folder (track 1 is the data track and has no file).
file(GLOB quelm_music_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/music/track*.txt)
set(quelm_music_files "")
foreach(src ${quelm_music_sources})
  get_filename_component(name ${src} NAME_WE)
  set(out ${CMAKE_BINARY_DIR}/music/${name}.ogg)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/music
                     COMMAND musicmake ${src} ${out}
                     DEPENDS musicmake ${src} VERBATIM)
  list(APPEND quelm_music_files ${out})
endforeach()
add_custom_target(music ALL DEPENDS ${quelm_music_files})
