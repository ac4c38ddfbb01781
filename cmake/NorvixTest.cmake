include("${CMAKE_CURRENT_LIST_DIR}/NorvixModule.cmake")

# norvix_add_test(NAME SOURCES file... LIBS lib...)
# Every test runs offscreen, in a fixed locale and time zone, with a configuration folder of
# its own, so that no test sees the developer's settings or another test's.
function(norvix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test norvix_test_support ${ARG_LIBS})
  # A test includes only the headers of the modules it links, as a module does.
  norvix_check_includes(${name} "${ARG_SOURCES}" "${ARG_LIBS}")
  add_test(NAME ${name} COMMAND ${name})
  set(config_home "${CMAKE_BINARY_DIR}/test-config/${name}")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC;XDG_CONFIG_HOME=${config_home};XDG_CACHE_HOME=${config_home}/cache;XDG_RUNTIME_DIR=${config_home}/runtime;NORVIX_TEST_CONFIG_HOME=${config_home}"
    FIXTURES_REQUIRED norvix_clean_config
    TIMEOUT 600)
endfunction()

# Wipes the per-test configuration folders once before the tests run.
add_test(NAME clean_test_config COMMAND ${CMAKE_COMMAND} -E rm -rf "${CMAKE_BINARY_DIR}/test-config")
set_tests_properties(clean_test_config PROPERTIES FIXTURES_SETUP norvix_clean_config)
