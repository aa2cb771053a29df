# GLSL sources in shaders/ become string constants in the library at build time.
file(GLOB GLOWBOUND_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/shaders/*.glsl)
set(GLOWBOUND_SHADER_SOURCES "")
