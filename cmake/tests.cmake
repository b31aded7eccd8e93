# Test helpers shared by every folder.
#
# pg_native_test(NAME src... LIBS lib...)  - GoogleTest program run natively (Linux tree)
# pg_wine_test(NAME src... LIBS lib... [TIMEOUT s] [LABELS l...])
#     - GoogleTest program built with the cross compiler and run under Wine, once with
#       the ANSI code page 1252 and once with 936, each run in a private prefix, Xvfb
#       and virtual desktop (tools/wine/run-test.sh).
# pg_mail_wine_test(NAME src... LIBS lib... [TIMEOUT s])
#     - like pg_wine_test, with the loopback SMTP servers of tools/smtp started around
#       each run; linked with pg_mail_test_server (tests/mail) to reach them.

set(PG_WINE_DIR "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Base Wine prefix and locale of the test runs")

function(pg_native_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
endfunction()

if(WIN32 AND NOT TARGET pg_wine_prepare_registered)
  add_custom_target(pg_wine_prepare_registered)
  add_test(NAME wine.prepare
           COMMAND "${CMAKE_SOURCE_DIR}/tools/wine/prepare.sh" "${PG_WINE_DIR}")
  set_tests_properties(wine.prepare PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
endif()

function(pg_wine_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock)
  # A program with its own main.cpp (that file name exactly) brings its own main().
  set(own_main FALSE)
  foreach(src IN LISTS T_UNPARSED_ARGUMENTS)
    get_filename_component(src_name "${src}" NAME)
    if(src_name STREQUAL "main.cpp")
      set(own_main TRUE)
    endif()
  endforeach()
  if(NOT own_main)
    target_link_libraries(${name} PRIVATE pg_wine_test_main)
  endif()
  set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF)
  foreach(cp 1252 936)
    add_test(NAME ${name}.cp${cp}
             COMMAND "${CMAKE_SOURCE_DIR}/tools/wine/run-test.sh" --wine-dir "${PG_WINE_DIR}"
                     --cp ${cp} -- $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${name}.cp${cp} PROPERTIES
      FIXTURES_REQUIRED wine TIMEOUT ${T_TIMEOUT} LABELS "wine;${T_LABELS}"
      ENVIRONMENT "PG_BUILD_DIR=${CMAKE_BINARY_DIR};PG_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()

function(pg_mail_wine_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} pg_mail_test_server gtest pg_wine_test_main)
  foreach(cp 1252 936)
    add_test(NAME ${name}.cp${cp}
             COMMAND "${CMAKE_SOURCE_DIR}/tools/smtp/with-smtp-server.sh" --
                     "${CMAKE_SOURCE_DIR}/tools/wine/run-test.sh" --wine-dir "${PG_WINE_DIR}"
                     --cp ${cp} -- $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${name}.cp${cp} PROPERTIES
      FIXTURES_REQUIRED wine TIMEOUT ${T_TIMEOUT} LABELS "wine;mail"
      ENVIRONMENT "PG_BUILD_DIR=${CMAKE_BINARY_DIR};PG_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endfunction()
