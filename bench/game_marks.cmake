# The game list's marks of games that cannot start, at 40,000 archives.
marquee_add_bench(bench_game_marks ${CMAKE_CURRENT_LIST_DIR}/bench_game_marks.cpp)
target_link_libraries(bench_game_marks PRIVATE marquee_bench_collection)
