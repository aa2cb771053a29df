# GLSL sources in shaders/ become string constants in the library at build time: every shaders/<name>.glsl is
# fx::shaders::<name> (in camel case) in the generated header "shaders/Embedded.h". The edge texture's layout
# (geometry/EdgeLayout.glsl) is embedded too: the geometry that writes the texture reads the same file.
file(GLOB GLOWBOUND_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shaders/*.glsl
     ${CMAKE_SOURCE_DIR}/geometry/*.glsl)
list(SORT GLOWBOUND_SHADER_FILES)
set(GLOWBOUND_SHADER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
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
