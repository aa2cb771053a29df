# Polygon offset and union for merging touching outlines (Clipper 6.4 from the system).
if(NOT TARGET glowbound_clipper)
  pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
  add_library(glowbound_clipper INTERFACE)
  target_link_libraries(glowbound_clipper INTERFACE PkgConfig::POLYCLIPPING)
endif()
