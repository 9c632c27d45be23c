# Puts src/look/crt.frag into the program as the string kCrtFragmentText, in a source file
# made at configure time (CMake configures again when the shader changes). Sets
# texspin_crt_shader_text to that file.
set(crt_frag ${CMAKE_SOURCE_DIR}/src/look/crt.frag)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${crt_frag})
file(READ ${crt_frag} crt_frag_text)
set(texspin_crt_shader_text ${CMAKE_BINARY_DIR}/generated/crt_frag_text.cpp)
file(CONFIGURE OUTPUT ${texspin_crt_shader_text}
     CONTENT "#include \"look/crt_shader.h\"\n\nconst char* const kCrtFragmentText = R\"glsl(@crt_frag_text@)glsl\";\n"
     @ONLY)
