# game_art(TARGET SVG_DIR SCENE_DIR OUT_DIR): rasterises SVG_DIR/<path>.svg at 1.5x, trims each picture to its
# visible pixels into OUT_DIR/<path>.png with its sidecar OUT_DIR/<path>.sprite.json (tools/trim), and copies
# SCENE_DIR/*.json into OUT_DIR/scenes, as one target that builds everything.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(game_art TARGET SVG_DIR SCENE_DIR OUT_DIR)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS "${SVG_DIR}/*.svg")
  file(GLOB scenes CONFIGURE_DEPENDS "${SCENE_DIR}/*.json")
  set(outputs "")
  foreach(svg IN LISTS svgs)
    file(RELATIVE_PATH rel "${SVG_DIR}" "${svg}")
    string(REGEX REPLACE "\\.svg$" ".png" rel "${rel}")
    set(png "${OUT_DIR}/${rel}")
    string(REGEX REPLACE "\\.png$" ".sprite.json" sidecar "${png}")
    set(whole "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}-whole/${rel}")
    get_filename_component(dir "${png}" DIRECTORY)
    get_filename_component(whole_dir "${whole}" DIRECTORY)
    add_custom_command(
      OUTPUT "${png}" "${sidecar}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}" "${whole_dir}"
      COMMAND ${RSVG_CONVERT} -z 1.5 "${svg}" -o "${whole}"
      COMMAND trim-sprite "${whole}" "${png}" "${sidecar}"
      DEPENDS "${svg}" trim-sprite
      COMMENT "Rasterising ${rel}"
      VERBATIM)
    list(APPEND outputs "${png}" "${sidecar}")
  endforeach()
  foreach(scene IN LISTS scenes)
    get_filename_component(name "${scene}" NAME)
    set(copy "${OUT_DIR}/scenes/${name}")
    add_custom_command(
      OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${scene}" "${copy}"
      DEPENDS "${scene}"
      COMMENT "Copying scene ${name}"
      VERBATIM)
    list(APPEND outputs "${copy}")
  endforeach()
  add_custom_target(${TARGET} ALL DEPENDS ${outputs})
endfunction()
