# Start-up as the user sees it: the program and a minimal Qt program of ours,
# each started as a process until its first painted frame.
add_executable(minimal_start ${CMAKE_CURRENT_LIST_DIR}/support/minimal_start.cpp)
target_link_libraries(minimal_start PRIVATE Qt6::Widgets)
marquee_add_bench(bench_start_up ${CMAKE_CURRENT_LIST_DIR}/bench_start_up.cpp)
target_compile_definitions(bench_start_up PRIVATE
  MARQUEE_PROGRAM_PATH="$<TARGET_FILE:marquee>"
  MARQUEE_MINIMAL_START_PATH="$<TARGET_FILE:minimal_start>")
add_dependencies(bench_start_up marquee minimal_start)
