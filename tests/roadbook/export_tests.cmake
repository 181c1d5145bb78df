# The measurement sheet's line rules, the landmark text and the ZR file's text and bytes.
add_executable(export_tests
    measurement_sheet_test.cpp
    landmark_text_test.cpp
    zr_file_test.cpp)
target_link_libraries(export_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_export COMMAND export_tests LABELS unit)
