# Content build: turns the manifests under content/ into BIT containers in bit/ beside the program.
#
# quelm_content(<name> [GENERATED <file> COMMAND <command...>] [USES <folder...>])
#   builds bit/<name>.bit from content/<name>/<name>.manifest with bitmake (release form, fixed stamps, so two
#   builds give the same bytes). GENERATED names a source made at build time by COMMAND into
#   <build>/content/<name>/<file>; "@OUT@" in the command stands for that path. USES names other folders of
#   content/ whose files the manifest reads (an edited file there builds the container again).
function(quelm_content name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "GENERATED" "COMMAND;USES")
  set(src ${CMAKE_SOURCE_DIR}/content/${name})
  set(gen ${CMAKE_BINARY_DIR}/content/${name})
  set(out ${CMAKE_BINARY_DIR}/bit/${name}.bit)
  file(GLOB sources CONFIGURE_DEPENDS ${src}/*)
  foreach(folder ${arg_USES})
    file(GLOB used CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/${folder}/*)
    list(APPEND sources ${used})
  endforeach()
  set(generated "")
  if(arg_GENERATED)
    set(generated ${gen}/${arg_GENERATED})
    list(TRANSFORM arg_COMMAND REPLACE "@OUT@" ${generated})
    list(GET arg_COMMAND 0 tool)
    add_custom_command(OUTPUT ${generated}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
                       COMMAND ${arg_COMMAND}
                       DEPENDS ${tool}
                       COMMENT "Generating content/${name}/${arg_GENERATED}" VERBATIM)
  endif()
  # 2000-01-01 00:00:00 UTC: content stamps never depend on when it was built.
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bit
                     COMMAND bitmake --release --stamp 946684800 -I ${gen} -o ${out} ${src}/${name}.manifest
                     DEPENDS bitmake ${sources} ${generated}
                     COMMENT "Building bit/${name}.bit" VERBATIM)
  add_custom_target(content_${name} ALL DEPENDS ${out})
endfunction()

quelm_content(demo GENERATED tone.wav COMMAND wavtone @OUT@ 11025 440 300 8)
quelm_content(levels)
quelm_content(models)
quelm_content(game USES fonts)
quelm_content(cutscenes)
quelm_content(effects)
quelm_content(menu)
quelm_content(hud GENERATED hudart.txt COMMAND hudart @OUT@)

# What the game reads beside the program at start-up (the sound table, the enemy definitions, the default
# options): every file of content/game but the container's manifest. game_files.txt lists them, so the
# distribution and the installer take whatever comes to lie there.
file(GLOB quelm_game_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/game/*)
list(FILTER quelm_game_files EXCLUDE REGEX "\\.manifest$")
set(quelm_game_file_names "")
foreach(path ${quelm_game_files})
  get_filename_component(file ${path} NAME)
  configure_file(${path} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
  string(APPEND quelm_game_file_names "${file}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/game_files.txt "${quelm_game_file_names}")
