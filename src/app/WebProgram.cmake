# The game for the browser: sos.js and sos.wasm, with the assets and the font packed in sos.data
# (loaded into the program's file system before it starts), for the page in src/platform/web/page.
# The data folder is kept in IndexedDB (page/pre.js mounts it before the program starts).
add_executable(sos WebMain.cpp Driver.cpp ObjectReport.cpp LogBuffer.cpp ScenePlaces.cpp)
target_link_libraries(sos PRIVATE sos_game sos_platform_web nlohmann_json::nlohmann_json)
set(SOS_FONT_SOURCE_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf")
set(page ${PROJECT_SOURCE_DIR}/src/platform/web/page)
target_link_options(sos PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--pre-js ${page}/pre.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${SOS_FONT_SOURCE_DIR}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${SOS_FONT_SOURCE_DIR}/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET sos APPEND PROPERTY LINK_DEPENDS ${page}/pre.js)
