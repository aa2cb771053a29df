# GLSL sources in shaders/ become string constants in the library at build time: every shaders/<name>.glsl is
# fx::shaders::<name> (in camel case) in the generated header "shaders/Embedded.h". The edge texture's layout
# (geometry/EdgeLayout.glsl) is embedded too: the geometry that writes the texture reads the same file.
file(GLOB GLOWBOUND_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shaders/*.glsl
     ${CMAKE_SOURCE_DIR}/geometry/*.glsl)
list(SORT GLOWBOUND_SHADER_FILES)
set(GLOWBOUND_SHADER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)

# The frame shader's style constants and style dispatch, written from the style list look/Styles.def (the
# list the C++ style table is built from) by a CMake script, so that the cross-build needs no generator of
# its own. They are embedded and checked like the files in shaders/ (as generated/<name>.glsl).
set(style_list ${CMAKE_SOURCE_DIR}/look/Styles.def)
set(style_pieces ${GLOWBOUND_SHADER_INCLUDE_DIR}/styleIndex.glsl ${GLOWBOUND_SHADER_INCLUDE_DIR}/styleDispatch.glsl)
add_custom_command(
  OUTPUT ${style_pieces}
  COMMAND ${CMAKE_COMMAND} -DDEF=${style_list} -DOUT_DIR=${GLOWBOUND_SHADER_INCLUDE_DIR}
          -DSHADER_DIR=${CMAKE_SOURCE_DIR}/shaders -P ${CMAKE_SOURCE_DIR}/cmake/StyleShaders.cmake
  DEPENDS ${style_list} ${CMAKE_SOURCE_DIR}/cmake/StyleShaders.cmake
  COMMENT "Writing the frame shader's style pieces from look/Styles.def"
  VERBATIM)
list(APPEND GLOWBOUND_SHADER_FILES ${style_pieces})

set(embedded_dir ${GLOWBOUND_SHADER_INCLUDE_DIR}/shaders)
set(shader_manifest ${CMAKE_SOURCE_DIR}/shaders/programs.txt)
string(REPLACE ";" "|" shader_file_list "${GLOWBOUND_SHADER_FILES}")
add_custom_command(
  OUTPUT ${embedded_dir}/Embedded.cpp ${embedded_dir}/Embedded.h
  COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${embedded_dir} "-DFILES=${shader_file_list}" -DMANIFEST=${shader_manifest}
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
  DEPENDS ${GLOWBOUND_SHADER_FILES} ${shader_manifest} ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
          ${CMAKE_SOURCE_DIR}/cmake/ShaderText.cmake
  COMMENT "Embedding the GLSL sources"
  VERBATIM)
set(GLOWBOUND_SHADER_SOURCES ${embedded_dir}/Embedded.cpp ${embedded_dir}/Embedded.h)

# Every program is compiled offline as the plugin assembles it, so a GLSL error fails the build (the Windows
# cross-build included) with the file and line it belongs to.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
set(shader_check_stamp ${CMAKE_BINARY_DIR}/generated/shaders-checked.stamp)
add_custom_command(
  OUTPUT ${shader_check_stamp}
  COMMAND ${CMAKE_COMMAND} -DVALIDATOR=${GLSLANG_VALIDATOR} "-DFILES=${shader_file_list}"
          -DMANIFEST=${shader_manifest} -DOUT_DIR=${CMAKE_BINARY_DIR}/generated/shader-check
          -DSTAMP=${shader_check_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckShaders.cmake
  DEPENDS ${GLOWBOUND_SHADER_FILES} ${shader_manifest} ${CMAKE_SOURCE_DIR}/cmake/CheckShaders.cmake
          ${CMAKE_SOURCE_DIR}/cmake/ShaderText.cmake
  COMMENT "Checking the GLSL programs with glslangValidator"
  VERBATIM)
add_custom_target(glowbound_shader_check DEPENDS ${shader_check_stamp})
