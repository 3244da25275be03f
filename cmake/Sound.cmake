# game_sounds(OUT_DIR): renders every assets/sound/<name>.json into OUT_DIR/Audio/<name>.wav with the synth tool
# (add_subdirectory(tools/synth) first). The target `sounds` builds them all.
function(game_sounds OUT_DIR)
  if(NOT TARGET synth)
    message(FATAL_ERROR "game_sounds: add_subdirectory(tools/synth) must come first")
  endif()
  cmake_path(SET recipe_dir NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../assets/sound")
  file(GLOB recipes CONFIGURE_DEPENDS "${recipe_dir}/*.json")
  set(wavs "")
  foreach(recipe IN LISTS recipes)
    get_filename_component(name "${recipe}" NAME_WLE)
    set(wav "${OUT_DIR}/Audio/${name}.wav")
    add_custom_command(
      OUTPUT "${wav}"
      COMMAND synth "${recipe}" "${wav}"
      DEPENDS "${recipe}" synth
      COMMENT "Rendering sound ${name}"
      VERBATIM)
    list(APPEND wavs "${wav}")
  endforeach()
  add_custom_target(sounds ALL DEPENDS ${wavs})
endfunction()
