# The distance correction: integer text, its bit-exact arithmetic and the correction's steps.
add_executable(correction_tests
    integer_text_test.cpp
    correction_arithmetic_test.cpp
    distance_correction_test.cpp)
target_link_libraries(correction_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_correction COMMAND correction_tests LABELS unit)

# The arithmetic against the x87 extended unit itself, where long double is that format.
add_executable(correction_x87_reference_tests x87_reference_test.cpp)
target_link_libraries(correction_x87_reference_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_correction_x87_reference COMMAND correction_x87_reference_tests LABELS unit)
