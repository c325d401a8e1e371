# Shared build settings and the helpers every folder uses.

add_library(okey_options INTERFACE)
target_compile_options(okey_options INTERFACE -Wall -Wextra)
if(OKEY_WERROR)
  target_compile_options(okey_options INTERFACE -Werror)
endif()
include(GNUInstallDirs)
# Where `cmake --install` puts the assets (app/CMakeLists.txt), compiled in
# as one of the places the client looks for them.
set(OKEY_INSTALL_ASSETS_DIR "${CMAKE_INSTALL_FULL_DATADIR}/okey101/assets")
target_compile_definitions(okey_options INTERFACE
  OKEY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  OKEY_INSTALL_ASSETS_DIR="${OKEY_INSTALL_ASSETS_DIR}")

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

# okey_register_target(<name> <kind> <path>): notes a target of ours for the
# include check of tests/ (include_rules_test.cpp). <kind> says which files
# of <path> (relative to the source tree) the target builds: "lib" every
# source and header under the folder except its *_test.cpp, "tests" the
# folder's *_test.cpp, "file" the one file <path>, "none" no files (a target
# that only gathers others). A file belongs to the registered folder nearest
# to it. okey_write_target_table writes the table at the end of configuring.
function(okey_register_target name kind path)
  set_property(GLOBAL APPEND PROPERTY OKEY_TARGETS ${name})
  set_property(GLOBAL PROPERTY OKEY_TARGET_KIND_${name} ${kind})
  set_property(GLOBAL PROPERTY OKEY_TARGET_PATH_${name} "${path}")
endfunction()
okey_register_target(okey_options none "")

# Keeps the targets of ours among a link list; a $<LINK_ONLY:...> entry is
# linked but gives no headers, so it is left out.
function(okey_filter_links out)
  set(kept "")
  foreach(item ${ARGN})
    if(item MATCHES "^okey_" AND TARGET ${item})
      list(APPEND kept ${item})
    endif()
  endforeach()
  string(REPLACE ";" "," kept "${kept}")
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The table of every registered target, tab separated: name, kind, path,
# the targets it links, the targets it passes on to those linking it.
function(okey_write_target_table file)
  get_property(targets GLOBAL PROPERTY OKEY_TARGETS)
  set(out "")
  foreach(t ${targets})
    get_property(kind GLOBAL PROPERTY OKEY_TARGET_KIND_${t})
    get_property(path GLOBAL PROPERTY OKEY_TARGET_PATH_${t})
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      set(links "")
    endif()
    if(NOT iface)
      set(iface "")
    endif()
    okey_filter_links(links ${links})
    okey_filter_links(iface ${iface})
    string(APPEND out "${t}\t${kind}\t${path}\t${links}\t${iface}\n")
  endforeach()
  file(WRITE ${file} "${out}")
endfunction()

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
  # Every header is named from the top of the source tree ("core/net/frame.hpp");
  # the include check of tests/ keeps each target to the headers of what it links.
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC okey_options ${ARG_DEPS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE okey_options ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${ARG_DIR})
  okey_register_target(${name} lib ${rel})
  if(OKEY_BUILD_TESTS AND tests)
    okey_register_target(${name}_tests tests ${rel})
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
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    okey_register_target(${name} file ${rel})
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
endfunction()
