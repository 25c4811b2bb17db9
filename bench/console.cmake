# The platform console over 1,000 companies with 10 members and 10 activity records each: the
# companies, members and activity loads.
add_executable(bench_platform platform_bench.cpp)
target_link_libraries(bench_platform PRIVATE ostrel_app_core ostrel_services ostrel_cloud_embedded ostrel_async Qt6::Core benchmark::benchmark)
