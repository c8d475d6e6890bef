# Flags shared by every target of our own code.
add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE
  -Wall -Wextra -Werror -Wno-unused-parameter)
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

if(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# engine_module(name sources...): one static library per engine module.
function(engine_module name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC engine_options)
endfunction()

# engine_test(name sources... [LIBS libs...]): a GoogleTest program registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)
function(engine_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main engine_options)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# engine_bench(name sources... [LIBS libs...]): a Google Benchmark program under bench/.
function(engine_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark engine_options)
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
