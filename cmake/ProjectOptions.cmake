# How floating point rounds, for every target of every folder (the test
# programs, tools and benchmarks too): once per operation, to its type.
include(${CMAKE_CURRENT_LIST_DIR}/FloatingPoint.cmake)

# Flags shared by every target of our own code.
add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter)
# Warnings stop the build only where asked (the test command asks): a warning
# that a newer or another compiler adds must not stop a user's build of a
# program that is right.
option(ENGINE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(ENGINE_WARNINGS_AS_ERRORS)
  target_compile_options(engine_options INTERFACE -Werror)
endif()
# GCC 12's optimiser reports overlapping copies inside libstdc++'s string
# concatenation ("text" + std::string) that cannot happen; off for that
# compiler's optimised builds only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(engine_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
target_include_directories(engine_options INTERFACE ${PROJECT_SOURCE_DIR})
if(ENGINE_MM_MALLOC)
  target_compile_definitions(engine_options INTERFACE ENGINE_MM_MALLOC=1)
endif()
find_package(Threads REQUIRED)
target_link_libraries(engine_options INTERFACE Threads::Threads)

# lld links the test programs three to four times faster than the default
# linker (scripts/install-deps.sh installs it).
option(ENGINE_USE_LLD "Link with lld where the compiler can use it" ON)
if(ENGINE_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ENGINE_HAVE_LLD)
  if(ENGINE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# engine_module(name sources...): one static library per engine module.
function(engine_module name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC engine_options)
endfunction()

# engine_test(name sources... [SERIAL] [LOWER] [SHARDS n] [LIBS libs...]): a GoogleTest program registered with CTest;
# SERIAL runs its tests with no other test beside them (they drive the shared X keyboard); SHARDS
# registers the program as n entries, each running its share of the tests; LOWER counts a
# program among the lower tests (ENGINE_LOWER_TESTS) wherever its folder lies.
# Test files are compiled in batches (unity build), with gcc over one
# precompiled header of GoogleTest and the standard library: most of a test
# file's compile time is those headers. So helpers at file scope must have
# names unique across the test program: each test file keeps its own in a
# namespace named after it.
find_package(GTest REQUIRED)
include(GoogleTest)
option(ENGINE_TEST_UNITY "Compile the test files of a program in batches" ON)
# Without the precompiled header (clang) every batch parses GoogleTest and the
# standard library again, so larger batches pay: 32 files compile about a
# quarter faster than four batches of 8. With it (gcc), larger batches gain little and
# give its optimiser more inlined code to misjudge (-Warray-bounds in libstdc++).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(engine_test_batch_default 8)
else()
  set(engine_test_batch_default 32)
endif()
set(ENGINE_TEST_UNITY_BATCH ${engine_test_batch_default} CACHE STRING
  "Test files per batch in the unity build (0: one batch per program)")
# One CTest entry per test program instead of one per test: a sanitizer
# process costs about a tenth of a second to start and stop, which dwarfs
# most tests, and an optimised one still costs more than most tests take.
# The programs with the most test files start first (their CTest cost), so
# the longest ones do not run alone at the end.
option(ENGINE_TEST_PER_PROGRAM "Register each test program as one CTest test" OFF)

# In optimised builds the test programs' own code is compiled at -Og with
# gcc: the engine's libraries keep their full optimisation, and the test
# code, mostly expanded assertion macros, compiles about a quarter faster at
# -Og than at -O1 (and that again faster than at -O2), while the optimiser
# still runs the flow analysis behind warnings such as -Wmaybe-uninitialized.
# clang's -Og is its -O1, and its warnings do not hang on the optimiser: with
# it the test code is unoptimised, which compiles about three times faster.
# Its debug information is line tables only, enough for a failing test's
# backtrace: full debug information makes the test code compile about 40% slower.
# A Debug build may compile the test code at another level than the
# libraries (the sanitizer run: optimised libraries, unoptimised tests).
set(ENGINE_TEST_DEBUG_OPT "" CACHE STRING "Extra flags of the test programs' own code in Debug builds")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(engine_test_release_opt -Og)
else()
  set(engine_test_release_opt -O0)
endif()
# The test command's run sets it to -g0: a failing check names its own file
# and line, and the compile is a fifth faster without.
set(ENGINE_TEST_DEBUG_INFO "-g1" CACHE STRING "Debug information of the test programs' own code in RelWithDebInfo builds")
set(engine_test_opt $<$<NOT:$<CONFIG:Debug>>:${engine_test_release_opt}> $<$<CONFIG:RelWithDebInfo>:${ENGINE_TEST_DEBUG_INFO}>
  $<$<CONFIG:Debug>:${ENGINE_TEST_DEBUG_OPT}>)

# Not with clang: CMake hands it the header's absolute path behind -Xclang,
# which the compiler cache cannot relate to another clone, so a fresh clone
# would miss every test file; clang gains little from it anyway.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(engine_test_pch_src ${PROJECT_BINARY_DIR}/engine_test_pch.cpp)
  file(CONFIGURE OUTPUT ${engine_test_pch_src} CONTENT "// Builds the tests' shared precompiled header.\n")
  add_library(engine_test_pch OBJECT EXCLUDE_FROM_ALL ${engine_test_pch_src})
  target_link_libraries(engine_test_pch PRIVATE GTest::gtest engine_options)
  target_compile_options(engine_test_pch PRIVATE ${engine_test_opt})
  target_precompile_headers(engine_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <fstream> <functional>
    <map> <memory> <string> <vector>)
endif()

# engine_unity_batches(out name sources...): files that each include up to
# ENGINE_TEST_UNITY_BATCH of the .cpp sources by their path in the project, so
# a batch reads the same in every clone and the compiler cache (CCACHE_BASEDIR)
# serves a fresh clone in another folder; CMake's own unity files name the
# sources by absolute path. Other sources are passed through.
function(engine_unity_batches out name)
  set(result "")
  set(body "")
  set(count 0)
  set(index 0)
  foreach(src ${ARGN})
    get_filename_component(path ${src} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      list(APPEND result ${src})
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    string(APPEND body "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL ENGINE_TEST_UNITY_BATCH)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${body}")
      list(APPEND result ${batch})
      set(body "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${body}")
    list(APPEND result ${batch})
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(engine_test name)
  cmake_parse_arguments(T "SERIAL;LOWER" "SHARDS" "LIBS" ${ARGN})
  set(srcs ${T_UNPARSED_ARGUMENTS})
  if(ENGINE_TEST_UNITY AND NOT ENGINE_TEST_UNITY_BATCH EQUAL 1)
    engine_unity_batches(srcs ${name} ${srcs})
  endif()
  # A program left out of this build is still defined (other folders name
  # it), but is neither built by default nor registered.
  set(left_out FALSE)
  if(NOT ENGINE_LOWER_TESTS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    if(T_LOWER OR (folder MATCHES "^(engine|host|tools)(/|$)" AND NOT folder IN_LIST ENGINE_OPTIMISED_TEST_DIRS))
      set(left_out TRUE)
    endif()
  endif()
  if(left_out)
    add_executable(${name} EXCLUDE_FROM_ALL ${srcs})
  else()
    add_executable(${name} ${srcs})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main engine_options)
  target_compile_options(${name} PRIVATE ${engine_test_opt})
  # The sanitizer build checks the engine's and the game's libraries for
  # undefined behaviour; the test programs' own code, mostly expanded
  # assertion macros, is only address-checked: the undefined-behaviour checks
  # made it compile about a third slower.
  if(ENGINE_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
  if(TARGET engine_test_pch)
    target_precompile_headers(${name} REUSE_FROM engine_test_pch)
  endif()
  if(left_out)
    return()
  endif()
  if(ENGINE_TEST_PER_PROGRAM)
    set(files 0)
    foreach(src ${T_UNPARSED_ARGUMENTS})
      if(src MATCHES "\\.cpp$")
        math(EXPR files "${files} + 1")
      endif()
    endforeach()
    if(T_SHARDS GREATER 1)
      # A long program runs as that many processes, each a share of its
      # tests (the test framework's own sharding), so they run side by side.
      math(EXPR last "${T_SHARDS} - 1")
      foreach(i RANGE ${last})
        math(EXPR n "${i} + 1")
        add_test(NAME ${name}_${n}of${T_SHARDS} COMMAND ${name})
        set_tests_properties(${name}_${n}of${T_SHARDS} PROPERTIES TIMEOUT 1200 RUN_SERIAL ${T_SERIAL} COST ${files}
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
      endforeach()
    else()
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES TIMEOUT 1200 RUN_SERIAL ${T_SERIAL} COST ${files})
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL ${T_SERIAL})
  endif()
endfunction()

# engine_bench(name sources... [LIBS libs...]): a Google Benchmark program under bench/.
function(engine_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark engine_options)
  # Line tables are what a profile of a benchmark reads; full debug
  # information makes a benchmark compile about a fifth slower.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# Unity build of the project's static libraries: a library's sources are
# compiled in batches, which shares the parsing of the headers they have in
# common (most of an engine source's compile time). The batches come from
# cmake/unity_batches.cpp, built here at configure time: two sources share a
# batch only when neither names what the other keeps to itself (file-scope
# helpers, types and macros), so sources need no renaming for it. A library
# opts out with the target property ENGINE_UNITY OFF, a source with
# SKIP_UNITY_BUILD_INCLUSION ON (set in the library's folder).
option(ENGINE_UNITY "Compile the sources of each static library in batches" ON)
# Unoptimised clang builds spend a larger share of their time on the headers,
# so larger batches pay there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(engine_unity_batch_default 16)
else()
  set(engine_unity_batch_default 32)
endif()
set(ENGINE_UNITY_BATCH ${engine_unity_batch_default} CACHE STRING "Sources per batch in the libraries' unity build")
if(ENGINE_UNITY)
  set(engine_unity_tool_src ${PROJECT_SOURCE_DIR}/cmake/unity_batches.cpp)
  set(engine_unity_tool ${PROJECT_BINARY_DIR}/unity_batches)
  if(NOT EXISTS ${engine_unity_tool} OR ${engine_unity_tool_src} IS_NEWER_THAN ${engine_unity_tool})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -O1 -ffp-contract=off -o ${engine_unity_tool} ${engine_unity_tool_src}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Building the unity batcher failed:\n${err}")
    endif()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${engine_unity_tool_src})
endif()

# The files the layering check's math rule passes over (those that only draw
# or make sound): the unity build puts them in batches of their own, so no
# batch's object mixes their calls with another file's, and the check reads
# the optimised build's objects.
set(ENGINE_PICTURE_AND_SOUND_LIST ${PROJECT_SOURCE_DIR}/tools/layercheck/picture-and-sound.txt)
file(STRINGS ${ENGINE_PICTURE_AND_SOUND_LIST} engine_picture_and_sound REGEX "^[^#]")
list(TRANSFORM engine_picture_and_sound STRIP)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ENGINE_PICTURE_AND_SOUND_LIST})

# engine_unity_target(target): the target's own .cpp sources in batches.
function(engine_unity_target target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  get_target_property(srcs ${target} SOURCES)
  set(kept "")
  set(batched "")
  foreach(src ${srcs})
    if(src MATCHES "^\\$<")
      list(APPEND kept ${src})
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    get_source_file_property(skip ${path} DIRECTORY ${dir} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${path} DIRECTORY ${dir} GENERATED)
    if(NOT path MATCHES "\\.cpp$" OR skip OR generated)
      list(APPEND kept ${src})
    else()
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # The files that only draw or make sound, in batches of their own.
  set(apart "")
  set(rest "")
  foreach(path ${batched})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
    if(rel IN_LIST engine_picture_and_sound)
      list(APPEND apart ${path})
    else()
      list(APPEND rest ${path})
    endif()
  endforeach()
  set(sources ${kept})
  foreach(group rest apart)
    list(LENGTH ${group} count)
    if(count LESS 2)
      list(APPEND sources ${${group}})
      continue()
    endif()
    set(name ${target})
    if(group STREQUAL "apart")
      set(name ${target}_picture_and_sound)
    endif()
    execute_process(COMMAND ${engine_unity_tool} ${PROJECT_SOURCE_DIR} ${bin} ${name} ${ENGINE_UNITY_BATCH} ${${group}}
      OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Batching the sources of ${target} failed")
    endif()
    string(STRIP "${listing}" listing)
    string(REPLACE "\n" ";" listing "${listing}")
    list(APPEND sources ${listing})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  # What a source keeps to itself decides its batch: read them again when one changes.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${batched})
endfunction()

# engine_unity_build(): every static library of the project in batches (called
# once, after all folders are added).
function(engine_unity_build)
  if(NOT ENGINE_UNITY)
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(unity ${target} ENGINE_UNITY)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT unity STREQUAL "OFF")
        engine_unity_target(${target})
      endif()
    endforeach()
  endwhile()
endfunction()

# engine_module_glob(name dir [DEPS libs...]): the module's library from every .cpp in its folder.
function(engine_module_glob name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE engine_options ${M_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC engine_options ${M_DEPS})
endfunction()

# engine_test_glob(name [LIBS libs...]): one test program from every .cpp in the folder.
function(engine_test_glob name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  engine_test(${name} ${srcs} LIBS ${T_LIBS})
endfunction()

# engine_collect_libraries(dir out): every library and program below dir
# (static, shared, module, object and interface libraries and executables),
# but those left out of the default build (EXCLUDE_FROM_ALL), whose objects
# a build need not hold.
function(engine_collect_libraries dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(dir_excluded DIRECTORY ${dir} PROPERTY EXCLUDE_FROM_ALL)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND (excluded OR (dir_excluded AND NOT excluded STREQUAL "OFF")))
      continue()
    endif()
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    engine_collect_libraries(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# engine_math_unread(targets...): tools whose output the game's state never
# takes (the music encoder, whose bytes are its library's): the layering
# check's math rule reads every other tool's sources' text and objects as it
# reads the game's (the build-time generators of the data file, its writer,
# the engine's built-in images and fonts, the code table, and any tool a
# later build runs), with no list to forget one from.
function(engine_math_unread)
  set_property(TARGET ${ARGN} PROPERTY ENGINE_MATH_UNREAD ON)
endfunction()

# engine_write_layering(file): describes every library and program of engine/
# and host/ for the layering check (tools/layercheck): its folder, its built
# library and the objects it compiles, the libraries it links and its
# sources, the engine modules the host layers may stand on
# (host/CMakeLists.txt), and the list of the files its math rule passes
# over; and every library and program of game/ and tools/ (but those of
# engine_math_unread), whose objects (and, for a tool, sources) only the
# math rule reads. Every kind of target: static, shared, module, object and
# interface libraries and executables. Called once every folder has been read.
function(engine_write_layering file)
  engine_collect_libraries(${PROJECT_SOURCE_DIR}/engine engine_libs)
  engine_collect_libraries(${PROJECT_SOURCE_DIR}/host host_libs)
  engine_collect_libraries(${PROJECT_SOURCE_DIR}/game game_libs)
  engine_collect_libraries(${PROJECT_SOURCE_DIR}/tools tools)
  set(generators "")
  foreach(t ${tools})
    get_target_property(unread ${t} ENGINE_MATH_UNREAD)
    if(NOT unread)
      list(APPEND generators ${t})
    endif()
  endforeach()
  get_property(host_interfaces GLOBAL PROPERTY ENGINE_HOST_INTERFACES)
  set(text "root ${PROJECT_SOURCE_DIR}\nnm ${CMAKE_NM}\npictureandsound ${ENGINE_PICTURE_AND_SOUND_LIST}\n")
  string(APPEND text "hostinterfaces ${host_interfaces}\n")
  foreach(t ${engine_libs} ${host_libs} ${game_libs} ${generators})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(t IN_LIST game_libs OR t IN_LIST generators)
      string(APPEND text "mathmodule ${t}\nfolder ${folder}\n")
    else()
      string(APPEND text "module ${t}\nfolder ${folder}\n")
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      string(APPEND text "library $<TARGET_FILE:${t}>\n")
    endif()
    # Every target that compiles objects: a library loaded at run time (the
    # display extension) gives scripts values as a static one does.
    if(type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      string(APPEND text "objects $<JOIN:$<TARGET_OBJECTS:${t}>,;>\n")
    endif()
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
      set(sources "")
    else()
      get_target_property(links ${t} LINK_LIBRARIES)
      get_target_property(sources ${t} SOURCES)
    endif()
    set(kept "")
    foreach(link ${links})
      if(TARGET ${link})
        list(APPEND kept ${link})
      endif()
    endforeach()
    string(APPEND text "links ${kept}\n")
    set(relative "")
    foreach(src ${sources})
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      if(NOT rel MATCHES "^\\.\\." AND EXISTS ${path})
        list(APPEND relative ${rel})
      endif()
    endforeach()
    string(APPEND text "sources ${relative}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()
