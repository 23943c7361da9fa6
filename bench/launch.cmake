# The launch: extraction against bsdtar and unzip, clean-up against rm, and
# the program's processor time while an emulator runs.
marquee_add_bench(bench_launch ${CMAKE_CURRENT_LIST_DIR}/bench_launch.cpp)
target_link_libraries(bench_launch PRIVATE PkgConfig::LIBARCHIVE)
if(TARGET marquee_standin)
  target_compile_definitions(bench_launch PRIVATE MARQUEE_STANDIN_PATH="$<TARGET_FILE:marquee_standin>")
  add_dependencies(bench_launch marquee_standin)
endif()
