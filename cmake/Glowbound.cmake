# Small helpers shared by the build files.

# glowbound_sources(OUT dir...): every .cpp directly inside the given folders (new files need no build edit).
function(glowbound_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Our own code builds clean with warnings on.
function(glowbound_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
endfunction()

# The plugin's layers, from the bottom. A layer may include and link only itself and the layers before it.
set(GLOWBOUND_LAYERS platform ffgl slices look geometry render shell)

# glowbound_layer_view(OUT layer): a folder in the build tree that shows, through links, only the source folders
# of `layer` and of the layers below it. A layer compiles against its view instead of the whole tree, so an
# include of a layer above it (or of anything else) does not compile.
function(glowbound_layer_view out layer)
  set(view ${CMAKE_BINARY_DIR}/layer-views/${layer})
  file(MAKE_DIRECTORY ${view})
  foreach(dir ${GLOWBOUND_LAYERS})
    if(NOT IS_SYMLINK ${view}/${dir})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${view}/${dir} SYMBOLIC)
    endif()
    if(dir STREQUAL layer)
      break()
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# glowbound_layer(layer sources...): the static library glowbound_<layer>, compiled against its layer's view.
# Its users outside the layers (the plugin module, the host, tools, tests) include from the source root.
function(glowbound_layer layer)
  glowbound_layer_view(view ${layer})
  add_library(glowbound_${layer} STATIC ${ARGN})
  target_include_directories(glowbound_${layer} PRIVATE ${view})
  glowbound_warnings(glowbound_${layer})
endfunction()

# glowbound_link_map(target): the linker writes link-maps/<target>.map beside the build, naming every archive
# member and object file the shipped binary was made of; the release's licence check reads it
# (scripts/check-licences.py), so that a library linked in statically cannot ship without its notice.
function(glowbound_link_map target)
  if(MSVC)
    return()
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link-maps)
  target_link_options(${target} PRIVATE "LINKER:-Map=${CMAKE_BINARY_DIR}/link-maps/${target}.map")
endfunction()
