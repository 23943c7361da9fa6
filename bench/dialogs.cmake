# The browse dialog on a screenshots folder of 40,000 pictures, and the
# metafile preview.
marquee_add_bench(bench_dialogs ${CMAKE_CURRENT_LIST_DIR}/bench_dialogs.cpp)
