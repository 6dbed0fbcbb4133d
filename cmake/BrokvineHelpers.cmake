# bv_add_library(<target> [LIBS ...])
# One static library per subsystem folder; its sources are the folder's *.cpp
# files (sub-folders included), picked up again whenever a file is added.
function(bv_add_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    # A folder without code yet still gives a target others can link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Tests and benches are linked with mold where it is installed: with a few
# hundred of them, GNU ld's time is a large part of a build on a small
# machine. (Debian's libunwind-ptrace leaves symbols to libunwind-generic,
# which mold would otherwise report.) The programs keep the default linker.
find_program(BV_MOLD mold)
function(bv_fast_link target)
  if(BV_MOLD)
    target_link_options(${target} PRIVATE -fuse-ld=mold LINKER:--allow-shlib-undefined)
  endif()
endfunction()

# bv_test_program(<target>): what every test program shares. Its own code is
# compiled without optimisation and with line tables only (what the libraries
# under test are built with stays as it is): a test's code is mostly the
# expansion of the test framework's macros and templates, which optimising
# makes several times dearer to compile, above all under the sanitizers,
# while it runs once. moc runs only for a test that declares a QObject, and
# it is linked fast.
function(bv_test_program target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  if(BV_SANITIZE)
    # The tests' own code is checked for memory errors; undefined behaviour
    # is looked for in the code under test, where it costs far less to build.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  if(BV_FUZZ)
    # Coverage guides the fuzzers through the libraries, not the tests.
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(needs_moc OFF)
  foreach(src IN LISTS sources)
    if(NOT IS_ABSOLUTE "${src}")
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(STRINGS ${src} qobject REGEX "Q_OBJECT|Q_GADGET|#include \"(moc_.*|.*\\.moc)\"")
    if(qobject)
      set(needs_moc ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needs_moc})
  bv_fast_link(${target})
endfunction()

# bv_add_tests(LIBS ...)
# Every *_test.cpp in the calling folder becomes its own test executable
# (one per unit) and one CTest test of the same name.
function(bv_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${folder}")
  # The headers every test of the folder parses, precompiled once for the
  # folder by a program built with the same flags as its tests.
  set(headers ${prefix}_test_headers)
  if(tests)
    add_executable(${headers} ${PROJECT_SOURCE_DIR}/tests/support/test_headers_main.cpp)
    target_link_libraries(${headers} PRIVATE ${ARG_LIBS} bv_testsupport GTest::gtest GTest::gmock)
    set_target_properties(${headers} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    bv_test_program(${headers})
    target_precompile_headers(${headers} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_headers.h)
  endif()
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} bv_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    bv_test_program(${target})
    target_precompile_headers(${target} REUSE_FROM ${headers})
    add_test(NAME ${target} COMMAND ${target})
    bv_test_environment(${target})
  endforeach()
endfunction()

# Tests never see the real profile: home, config and runtime folders are
# private folders of the build tree, and Qt draws offscreen.
function(bv_test_environment test)
  set(root ${CMAKE_BINARY_DIR}/testenv/${test})
  file(MAKE_DIRECTORY ${root}/home ${root}/config ${root}/data ${root}/runtime)
  file(CHMOD ${root}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${test} PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "HOME=${root}/home;XDG_CONFIG_HOME=${root}/config;XDG_DATA_HOME=${root}/data;XDG_RUNTIME_DIR=${root}/runtime;QT_QPA_PLATFORM=offscreen;BV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}/tests;ASAN_OPTIONS=halt_on_error=1:detect_leaks=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# bv_test_timeout(<test> <seconds>): a tighter limit for a test that must stay
# linear on hostile input, also in the sanitizer build: a quadratic relapse
# shows as a timeout. The limit is about ten times the test's run time in the
# sanitizer build on an idle machine, so that a machine busy with other work
# still passes. Does nothing when the test does not exist.
function(bv_test_timeout test seconds)
  if(TARGET ${test})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
  endif()
endfunction()

# bv_forbid_usage(<target> <forbidden target>...)
# Stops the configuration when the target's compile would take in the usage
# requirements (include paths, definitions) of a forbidden target, directly
# or through any library it links. Link-only dependencies give none and are
# passed over. Checked once all targets exist.
function(bv_forbid_usage target)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _bv_check_forbidden_usage [[${target}]] [[${ARGN}]])")
endfunction()

function(_bv_check_forbidden_usage target forbidden)
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item IN_LIST forbidden)
      message(FATAL_ERROR "${target} takes in the usage requirements of ${item}")
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    set(deps "")
    if(item STREQUAL target)
      get_target_property(own ${item} LINK_LIBRARIES)
      if(own)
        list(APPEND deps ${own})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND deps ${interface})
    endif()
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      foreach(name IN LISTS forbidden)
        string(FIND "${dep}" "${name}" at)
        if(NOT at EQUAL -1)
          message(FATAL_ERROR "${target} takes in the usage requirements of ${name} (through ${item})")
        endif()
      endforeach()
      if(NOT dep MATCHES "\\$<")
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
endfunction()
