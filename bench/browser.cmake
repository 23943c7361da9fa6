marquee_add_bench(bench_browser ${CMAKE_CURRENT_LIST_DIR}/bench_browser.cpp)
# libjpeg's own scaled decode, the baseline of the large screenshot.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
target_link_libraries(bench_browser PRIVATE PkgConfig::LIBJPEG)
