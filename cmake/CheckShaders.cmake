# Script mode: assembles every program stage of the manifest exactly as the plugin does (version line, common
# prelude, bodies, each file behind its own #line number) and compiles it with glslangValidator. A GLSL
# error fails the build with the shader file and line it belongs to.
include(${CMAKE_CURRENT_LIST_DIR}/ShaderText.cmake)
if(NOT VALIDATOR OR NOT FILES OR NOT MANIFEST OR NOT OUT_DIR OR NOT STAMP)
  message(FATAL_ERROR "CheckShaders: VALIDATOR, FILES, MANIFEST, OUT_DIR and STAMP are required")
endif()
file(MAKE_DIRECTORY ${OUT_DIR})
string(REPLACE "|" ";" FILES "${FILES}")

# The same numbering, #line placement and manifest as the embedded texts.
glowbound_read_shader_files(${FILES})
glowbound_read_shader_manifest(${MANIFEST})
set(failed "")
foreach(entry ${shader_stages})
  set(program ${shader_stage_program_${entry}})
  set(stage ${shader_stage_kind_${entry}})
  if(stage STREQUAL "frag")
    set(text "#version 410 core\n${shader_text_commonPrelude}")
  else()
    set(text "")
  endif()
  foreach(piece ${shader_stage_files_${entry}})
    string(APPEND text "${shader_text_${piece}}")
  endforeach()
  set(out ${OUT_DIR}/${program}.${stage})
  file(WRITE ${out} "${text}")
  execute_process(COMMAND ${VALIDATOR} -S ${stage} ${out} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  # A body built per style as well (FX_STYLE defined) is checked that way too.
  if(result EQUAL 0 AND text MATCHES "FX_STYLE")
    string(REPLACE "#version 410 core\n" "#version 410 core\n#define FX_STYLE 0\n" one_style "${text}")
    file(WRITE ${out}-one-style.${stage} "${one_style}")
    execute_process(COMMAND ${VALIDATOR} -S ${stage} ${out}-one-style.${stage} RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  # A body with the overdraw benchmark's fragment counters is checked with them on, as bench/frames.cpp
  # builds it.
  if(result EQUAL 0 AND text MATCHES "FX_COUNT_FRAGMENTS")
    set(counters "#extension GL_ARB_shader_atomic_counters : require\n")
    string(APPEND counters "#extension GL_ARB_shading_language_420pack : require\n#define FX_COUNT_FRAGMENTS\n")
    string(REPLACE "#version 410 core\n" "#version 410 core\n${counters}#define FX_STYLE 0\n" counted "${text}")
    file(WRITE ${out}-counted.${stage} "${counted}")
    execute_process(COMMAND ${VALIDATOR} -S ${stage} ${out}-counted.${stage} RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  endif()
  if(NOT result EQUAL 0)
    # Source-string numbers back to file names: "ERROR: 3:17: ..." becomes "shaders/x.glsl:17: ...".
    foreach(n RANGE 1 ${shader_count})
      string(REGEX REPLACE "(ERROR|WARNING): ${n}:([0-9]+):" "\\1: ${shader_source_${n}}:\\2:" output "${output}")
    endforeach()
    message("${output}")
    list(APPEND failed "${program} (${stage})")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "GLSL errors in: ${failed}")
endif()
file(WRITE ${STAMP} "checked\n")
