# vistrel_kit_library(<target> <output-name> SOURCES ... LIBS ...)
# A shared library of the kit, installed in lib/.
function(vistrel_kit_library target output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output})
  target_link_libraries(${target} PUBLIC kit_platform_api ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# vistrel_translator(<name> SOURCES ... LIBS ...)
# A translator add-on: a shared object in translators/ of the build and the install.
function(vistrel_translator name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${VISTREL_TRANSLATORS_BUILD_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  install(TARGETS ${name} LIBRARY DESTINATION ${VISTREL_TRANSLATORS_INSTALL_DIR})
endfunction()

# vistrel_test(<name> SOURCES ... LIBS ...)
# A GoogleTest executable registered with ctest. It chooses the headless display for
# itself when it starts (tests/HeadlessScreenChoice.cpp), and ctest sets it for the
# programs it starts; a test that starts one on a real display says so. Every test
# has a deadline.
function(vistrel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kit_testing vistrel_test_headless GTest::gtest GTest::gtest_main
    Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VISTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VISTREL_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "VISTREL_DISPLAY=headless"
    DISCOVERY_TIMEOUT 60)
endfunction()
