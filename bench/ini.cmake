marquee_add_bench(bench_ini ${CMAKE_CURRENT_LIST_DIR}/bench_ini.cpp)
