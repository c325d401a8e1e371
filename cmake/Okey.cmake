# Shared build settings and the helpers every folder uses.

add_library(okey_options INTERFACE)
target_compile_options(okey_options INTERFACE -Wall -Wextra)
if(OKEY_WERROR)
  target_compile_options(okey_options INTERFACE -Werror)
endif()
target_include_directories(okey_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(okey_options INTERFACE
  OKEY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(OKEY_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(OKEY_SANITIZE STREQUAL "thread")
  # GCC warns (-Wtsan) about the fences inside Asio; TSan itself handles them.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:GNU>:-Wno-error=tsan>)
  add_link_options(-fsanitize=thread)
endif()

if(OKEY_FUZZ)
  # Every library gets coverage instrumentation; only the fuzzers link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# okey_library(<name> [DIR <dir>] [EXCLUDE <subdirs...>] DEPS <targets...> [TEST_DEPS <targets...>])
# A library from every .cpp under DIR (default: the calling folder) except
# *_test.cpp, *_fuzz.cpp and the EXCLUDEd subfolders (which are libraries of
# their own), plus one test executable from the *_test.cpp files.
function(okey_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(src ${all_sources})
    set(skip FALSE)
    foreach(ex ${ARG_EXCLUDE})
      if(src MATCHES "^${ARG_DIR}/${ex}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND tests ${src})
    elseif(src MATCHES "_fuzz\\.cpp$")
    else()
      list(APPEND sources ${src})
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC okey_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE okey_options ${ARG_DEPS})
  endif()
  if(OKEY_BUILD_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "OKEY_ASSETS=${PROJECT_SOURCE_DIR}/assets")
  endif()
endfunction()

# okey_fuzzer(<name> <source> DEPS <targets...>): a libFuzzer target, built only
# with OKEY_FUZZ (the fuzz preset, clang).
function(okey_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(OKEY_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
endfunction()
