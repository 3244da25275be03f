# game_art(TARGET SVG_DIR SCENE_DIR OUT_DIR): rasterises SVG_DIR/<path>.svg into OUT_DIR/<path>.png at 1.5x and
# copies SCENE_DIR/*.json into OUT_DIR/scenes, as one target that builds everything.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(game_art TARGET SVG_DIR SCENE_DIR OUT_DIR)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS "${SVG_DIR}/*.svg")
  file(GLOB scenes CONFIGURE_DEPENDS "${SCENE_DIR}/*.json")
  set(outputs "")
  foreach(svg IN LISTS svgs)
    file(RELATIVE_PATH rel "${SVG_DIR}" "${svg}")
    string(REGEX REPLACE "\\.svg$" ".png" rel "${rel}")
    set(png "${OUT_DIR}/${rel}")
    get_filename_component(dir "${png}" DIRECTORY)
    add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND ${RSVG_CONVERT} -z 1.5 "${svg}" -o "${png}"
      DEPENDS "${svg}"
      COMMENT "Rasterising ${rel}"
      VERBATIM)
    list(APPEND outputs "${png}")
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
