# The GLSL files and the program manifest as the build scripts read them (cmake/EmbedShaders.cmake embeds
# them, cmake/CheckShaders.cmake compiles them): one reading, so that what is checked is what is embedded.

# glowbound_numbered_shader_text(PATH NUMBER OUT): the text of one GLSL file as the plugin embeds it, with a
# #line directive naming source-string NUMBER (after the #version line when the file has one), so a driver's
# message points at the line of the file whatever is put before it.
function(glowbound_numbered_shader_text path number out)
  file(READ ${path} text)
  if(text MATCHES "^#version[^\n]*\n")
    string(LENGTH "${CMAKE_MATCH_0}" version_length)
    string(SUBSTRING "${text}" 0 ${version_length} version_line)
    string(SUBSTRING "${text}" ${version_length} -1 rest)
    set(text "${version_line}#line 2 ${number}\n${rest}")
  else()
    set(text "#line 1 ${number}\n${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# glowbound_read_shader_files(FILES...): numbers the files 1, 2, ... in the order given (their source-string
# numbers) and sets, in the caller's scope:
#   shader_bases            the files' names without ".glsl", in number order
#   shader_count            how many there are
#   shader_text_<base>      the numbered text (glowbound_numbered_shader_text)
#   shader_number_<base>    its source-string number
#   shader_source_<number>  "<folder>/<name>.glsl", the name a message about that source string gives
function(glowbound_read_shader_files)
  set(number 0)
  set(bases)
  foreach(path ${ARGN})
    math(EXPR number "${number} + 1")
    get_filename_component(file_name ${path} NAME)
    string(REGEX REPLACE "\\.glsl$" "" base ${file_name})
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    glowbound_numbered_shader_text(${path} ${number} text)
    list(APPEND bases ${base})
    set(shader_text_${base} "${text}" PARENT_SCOPE)
    set(shader_number_${base} ${number} PARENT_SCOPE)
    set(shader_source_${number} "${folder}/${file_name}" PARENT_SCOPE)
  endforeach()
  set(shader_bases ${bases} PARENT_SCOPE)
  set(shader_count ${number} PARENT_SCOPE)
endfunction()

# glowbound_read_shader_manifest(MANIFEST): the program stages of shaders/programs.txt, one line each,
# "<program> <stage> <file>...", in the manifest's order. Call it after glowbound_read_shader_files: every
# file named must be one of those read. Sets, in the caller's scope:
#   shader_stages                   "<program>.<stage>" for every line
#   shader_stage_program_<entry>    the program's name
#   shader_stage_kind_<entry>       "vert" or "frag"
#   shader_stage_files_<entry>      the files' names without ".glsl", in the order they are put together
function(glowbound_read_shader_manifest manifest)
  file(STRINGS ${manifest} lines)
  set(stages)
  foreach(line ${lines})
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(POP_FRONT words program stage)
    if(NOT stage MATCHES "^(vert|frag)$")
      message(FATAL_ERROR "${manifest}: unknown stage '${stage}' in the line '${line}'")
    endif()
    foreach(piece ${words})
      if(NOT DEFINED shader_text_${piece})
        message(FATAL_ERROR "${manifest}: the program ${program} names ${piece}.glsl, which does not exist")
      endif()
    endforeach()
    set(entry ${program}.${stage})
    list(APPEND stages ${entry})
    set(shader_stage_program_${entry} ${program} PARENT_SCOPE)
    set(shader_stage_kind_${entry} ${stage} PARENT_SCOPE)
    set(shader_stage_files_${entry} ${words} PARENT_SCOPE)
  endforeach()
  set(shader_stages ${stages} PARENT_SCOPE)
endfunction()
