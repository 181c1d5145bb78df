# The measurement sheet's line rules, the landmark text and the ZR file's text and bytes.
add_executable(export_tests
    measurement_sheet_test.cpp
    landmark_text_test.cpp
    zr_file_test.cpp)
target_link_libraries(export_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_export COMMAND export_tests LABELS unit)

# Writing the ZR file on a real file system; as root it mounts small file systems of its own.
add_executable(zr_file_writer_tests zr_file_writer_test.cpp)
target_link_libraries(zr_file_writer_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_zr_file_writer COMMAND zr_file_writer_tests LABELS unit)
