# GLSL sources in shaders/ become string constants in the library at build time: every shaders/<name>.glsl is
# fx::shaders::<name> (in camel case) in the generated header "shaders/Embedded.h".
file(GLOB GLOWBOUND_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shaders/*.glsl)
list(SORT GLOWBOUND_SHADER_FILES)
set(GLOWBOUND_SHADER_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
set(embedded_dir ${GLOWBOUND_SHADER_INCLUDE_DIR}/shaders)
string(REPLACE ";" "|" shader_file_list "${GLOWBOUND_SHADER_FILES}")
add_custom_command(
  OUTPUT ${embedded_dir}/Embedded.cpp ${embedded_dir}/Embedded.h
  COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${embedded_dir} "-DFILES=${shader_file_list}"
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
  DEPENDS ${GLOWBOUND_SHADER_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedShaders.cmake
  COMMENT "Embedding the GLSL sources"
  VERBATIM)
set(GLOWBOUND_SHADER_SOURCES ${embedded_dir}/Embedded.cpp ${embedded_dir}/Embedded.h)
