# Authentication, object storage and callable functions of the embedded backend.
# Included by this folder's CMakeLists.txt.
ostrel_add_test(cloud_auth_storage_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/auth_storage_tests.cpp
  LIBS ostrel_cloud_embedded PkgConfig::SQLITE3)
