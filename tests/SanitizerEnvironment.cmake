# In the sanitizer build every test of the including folder runs with LeakSanitizer told to pass
# over the leaks listed in lsan-qt.supp, Qt's own. Include it at the end of a folder's
# CMakeLists.txt: it reaches only the tests added before it.
if(GLIMT_SANITIZE)
    get_property(glimt_sanitized_tests DIRECTORY PROPERTY TESTS)
    if(glimt_sanitized_tests)
        set_property(TEST ${glimt_sanitized_tests} APPEND PROPERTY ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-qt.supp:print_suppressions=0")
    endif()
    unset(glimt_sanitized_tests)
endif()
