# The zone journal: its format, its file, its lock and its writer.
add_executable(zone_journal_format_tests zone_journal_format_test.cpp)
target_link_libraries(zone_journal_format_tests PRIVATE roadbook GTest::gtest_main)
fairezr_add_test(NAME roadbook_zone_journal_format COMMAND zone_journal_format_tests LABELS unit)

# On a real file system, with a child program that the tests kill in the middle of its work.
add_executable(zone_journal_child zone_journal_child.cpp zone_journal_child_sheets.h)
target_link_libraries(zone_journal_child PRIVATE roadbook)
add_executable(zone_journal_file_tests zone_journal_file_test.cpp zone_journal_child_sheets.h)
target_link_libraries(zone_journal_file_tests PRIVATE roadbook GTest::gtest)
add_dependencies(zone_journal_file_tests zone_journal_child)
fairezr_add_test(NAME roadbook_zone_journal_file COMMAND zone_journal_file_tests LABELS unit)
