# fairezr_add_test(NAME <name> COMMAND <command...> LABELS <labels...> [DISPLAY offscreen|xvfb|none])
#
# Registers a test with the environment pinned once for all tests: the C locale for the
# process (the program sets its own French locale), a private runtime folder, a data folder of
# the test's own (where the program keeps its zone journal and settings), a configuration folder
# of its own (where Qt's file dialog keeps its history), and the Qt platform the test needs. Labels:
#   unit     - no Qt GUI at all; also run under the sanitizers
#   gui      - Qt widgets on the offscreen platform
#   xvfb     - the real window on an X server (make test runs ctest under xvfb-run)
#   desktops - the real window under other window managers and compositors (make test-desktops)
function(fairezr_add_test)
    cmake_parse_arguments(ARG "" "NAME;DISPLAY;TIMEOUT" "COMMAND;LABELS" ${ARGN})
    if(NOT ARG_DISPLAY)
        set(ARG_DISPLAY none)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_COMMAND})
    set(runtime_dir ${CMAKE_BINARY_DIR}/test-runtime)
    file(MAKE_DIRECTORY ${runtime_dir})
    file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(environment
        LC_ALL=C.UTF-8
        XDG_RUNTIME_DIR=${runtime_dir}
        XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${ARG_NAME}
        XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${ARG_NAME}
        FAIREZR_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/test-artifacts
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
    if(ARG_DISPLAY STREQUAL "offscreen" AND NOT WIN32)
        # A screen of 1280 x 1024 at 96 dpi, as the X server's of the real window's tests: the
        # offscreen platform's own is 800 x 600, where the window takes the screen's area.
        list(APPEND environment
            QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen-screen.json)
    elseif(ARG_DISPLAY STREQUAL "offscreen")
        list(APPEND environment QT_QPA_PLATFORM=offscreen)
    elseif(ARG_DISPLAY STREQUAL "xvfb")
        list(APPEND environment QT_QPA_PLATFORM=xcb)
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}"
        TIMEOUT ${ARG_TIMEOUT})
    # On Windows, and under Wine, there is no offscreen platform: every test's windows share
    # one desktop, where a window that one test shows can take the focus from another's. There
    # the tests with windows run one at a time.
    if(WIN32 AND NOT ARG_DISPLAY STREQUAL "none")
        set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK desktop)
    endif()
endfunction()

# fairezr_test_program(NAME <name> TARGET <executable> SOURCES <files...> LIBRARIES <libraries...>
#                      LABELS <labels...> [DISPLAY offscreen|xvfb|none] [TIMEOUT <seconds>])
#
# Builds a GoogleTest or Qt Test program from its sources, linked privately with its libraries
# (GTest::gtest_main or Qt6::Test among them), and registers it with fairezr_add_test.
function(fairezr_test_program)
    cmake_parse_arguments(ARG "" "NAME;TARGET;DISPLAY;TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${ARG_TARGET} ${ARG_SOURCES})
    target_link_libraries(${ARG_TARGET} PRIVATE ${ARG_LIBRARIES})
    fairezr_add_test(NAME ${ARG_NAME} COMMAND ${ARG_TARGET} LABELS ${ARG_LABELS}
        DISPLAY ${ARG_DISPLAY} TIMEOUT ${ARG_TIMEOUT})
endfunction()
