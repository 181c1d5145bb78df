# The HID access layer's logic on a fake HID system: handles, events, queues, threads.
add_executable(hidapi_access_tests
    hidapi_access_test.cpp
    hidapi_device_table_test.cpp
    hidapi_fake_backend.cpp
    hidapi_report_descriptor_test.cpp)
target_link_libraries(hidapi_access_tests PRIVATE sensor_hidapi GTest::gtest_main GTest::gmock)
fairezr_add_test(NAME sensor_hidapi_access COMMAND hidapi_access_tests LABELS unit)

# The parts that meet this system (hidapi, udev, sysfs), without a HID device.
add_executable(hidapi_system_tests hidapi_system_test.cpp)
target_link_libraries(hidapi_system_tests PRIVATE sensor_hidapi GTest::gtest_main)
fairezr_add_test(NAME sensor_hidapi_system COMMAND hidapi_system_tests LABELS unit)
