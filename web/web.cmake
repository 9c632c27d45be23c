# The browser build, configured with emcmake: the core without the PNG writer and the
# command line, the web backend, and the web entry point, linked into one page,
# build-web/texspin.html, that holds the program, the texture and the page itself.

# Flags for the project's own code, as in the native build.
add_library(texspin_flags INTERFACE)
target_compile_options(texspin_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Werror -ffp-contract=off
  -include ${CMAKE_SOURCE_DIR}/web/compat/bit_cast.h)

file(GLOB_RECURSE web_core_sources CONFIGURE_DEPENDS
  src/math/*.cpp src/render/*.cpp src/frame/*.cpp src/image/*.cpp src/driver/*.cpp
  src/explore/*.cpp
  src/platform/clock.cpp src/platform/picture_layout.cpp src/platform/cpu_scaler.cpp src/platform/gpu/crt_beam.cpp src/look/*.cpp
  src/app/angle_triple.cpp src/app/page_params.cpp src/app/option_values.cpp
  src/app/texture_warning.cpp src/app/whole_number.cpp)
# Of the program's front only the page's parameters; native only: the PNG writer (libpng) and
# the icon (src/icon/, not listed).
list(FILTER web_core_sources EXCLUDE REGEX
  "src/image/png_writer\\.cpp$")
include(${CMAKE_SOURCE_DIR}/src/look/embed_shader.cmake)
add_library(texspin_core STATIC ${web_core_sources} ${texspin_crt_shader_text})
target_include_directories(texspin_core PUBLIC src)
target_compile_definitions(texspin_core PUBLIC TEXSPIN_VERSION="${PROJECT_VERSION}")
target_link_libraries(texspin_core PUBLIC texspin_flags)

file(GLOB web_backend_sources CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(texspin_web STATIC ${web_backend_sources})
target_link_libraries(texspin_web PUBLIC texspin_core)

# The shaders the native window draws with, for the page's WebGL2: Module.texspinShaders.
file(GLOB shader_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gpu/shaders/*)
list(JOIN shader_files "|" shader_list)
set(shaders_js ${CMAKE_BINARY_DIR}/generated/shaders.js)
add_custom_command(OUTPUT ${shaders_js}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${shaders_js} -DSOURCES=${shader_list}
          -P ${CMAKE_SOURCE_DIR}/src/platform/gpu/embed_shaders.cmake
  DEPENDS ${shader_files} ${CMAKE_SOURCE_DIR}/src/platform/gpu/embed_shaders.cmake
  COMMENT "Building the shaders in" VERBATIM)
add_custom_target(texspin_shaders DEPENDS ${shaders_js})

add_executable(texspin src/app/web_main.cpp)
add_dependencies(texspin texspin_shaders)
target_link_libraries(texspin PRIVATE texspin_core texspin_web)
set_target_properties(texspin PROPERTIES SUFFIX ".html")
set(web_exported_functions _main,_malloc,_free,_texspin_restart,_texspin_use_texture,_texspin_passes,_texspin_texture_bytes,_texspin_picture_box,_texspin_crt_shader,_texspin_draw_view,_texspin_axis_steps,_texspin_crt_beam,_texspin_crt_beam_rows)
target_link_options(texspin PRIVATE
  -sSINGLE_FILE=1             # the program inside the page: opens from file:// as well
  -sENVIRONMENT=web
  -sMINIFY_HTML=0             # the minifier is not packaged
  -sEXPORTED_FUNCTIONS=${web_exported_functions}
  -sEXPORTED_RUNTIME_METHODS=ccall
  -sALLOW_MEMORY_GROWTH=1     # room for a large dropped file
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html
  "SHELL:--pre-js ${shaders_js}" # each --pre-js kept: CMake would merge the same options
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/page.js"
  --embed-file ${CMAKE_SOURCE_DIR}/assets/s_brivel.pcx@/textures/s_brivel.pcx)
set_property(TARGET texspin APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${shaders_js} ${CMAKE_SOURCE_DIR}/web/page.js
  ${CMAKE_SOURCE_DIR}/assets/s_brivel.pcx)
