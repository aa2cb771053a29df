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
