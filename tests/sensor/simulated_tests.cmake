add_executable(sensor_simulated_tests
    simulated_sensor_script_test.cpp
    simulated_sensor_test.cpp
    simulated_sensor_arguments_test.cpp)
target_link_libraries(sensor_simulated_tests PRIVATE sensor_simulated GTest::gtest_main)
fairezr_add_test(NAME sensor_simulated COMMAND sensor_simulated_tests LABELS unit)
