add_executable(sensor_link_tests
    counter_decoder_test.cpp
    device_event_hook_test.cpp)
target_link_libraries(sensor_link_tests PRIVATE sensor GTest::gtest_main GTest::gmock)
fairezr_add_test(NAME sensor_link COMMAND sensor_link_tests LABELS unit)
