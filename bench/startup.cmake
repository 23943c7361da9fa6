marquee_add_bench(bench_game_list ${CMAKE_CURRENT_LIST_DIR}/bench_game_list.cpp)
