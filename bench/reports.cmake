# The reports screen over 10,000 sales: the computations, choosing a day, opening a branch card
# and the whole load.
add_executable(bench_reports reports_bench.cpp)
target_link_libraries(bench_reports PRIVATE ostrel_app_core ostrel_services ostrel_cloud_embedded ostrel_async Qt6::Core benchmark::benchmark PkgConfig::SQLITE3)
