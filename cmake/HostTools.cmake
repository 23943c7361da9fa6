# The drawing renderer of tools/render-drawings built for the build machine,
# against the host's Qt, so that a cross build can render the drawings while
# it builds. Sets MARQUEE_DRAWING_RENDERER and MARQUEE_DRAWING_RENDERER_DEPENDS.
include(ExternalProject)

set(MARQUEE_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(MARQUEE_DRAWING_RENDERER ${MARQUEE_HOST_TOOLS_DIR}/marquee-render-drawings)
# The host project gets no toolchain file: it is an ordinary native build.
ExternalProject_Add(marquee_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${MARQUEE_HOST_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DMARQUEE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${MARQUEE_DRAWING_RENDERER}
  USES_TERMINAL_BUILD OFF)
set(MARQUEE_DRAWING_RENDERER_DEPENDS marquee_host_tools ${MARQUEE_DRAWING_RENDERER})
