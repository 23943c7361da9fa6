marquee_add_bench(bench_browser ${CMAKE_CURRENT_LIST_DIR}/bench_browser.cpp)
