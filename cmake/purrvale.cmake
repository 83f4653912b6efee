# Shared build settings and the third-party packages (all from Debian).

find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# ccache, where the machine has it, makes rebuilds and fresh build folders cheap.
find_program(PURRVALE_CCACHE ccache)
if(PURRVALE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PURRVALE_CCACHE})
endif()

set(PURRVALE_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)

# Warnings as errors for our own code only.
function(purrvale_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
  if(PURRVALE_FUZZ)
    # clang warns about other things than the g++ build that guards our warnings.
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
  target_compile_definitions(${target} PRIVATE
    PURRVALE_VERSION="${PROJECT_VERSION}"
    PURRVALE_SOURCE_ASSETS="${PURRVALE_ASSETS_DIR}")
endfunction()

if(PURRVALE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PURRVALE_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library is instrumented for coverage; only the harnesses link the fuzzer's main.
  # (clang 14 cannot assemble some of our coroutine code with UBSan on top, so it is
  # AddressSanitizer alone here; `make test-sanitize` covers UBSan with g++.)
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

if(PURRVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A static library made of every source in a folder (not recursing into subfolders
# that are libraries of their own).
function(purrvale_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    # A folder whose sources are still to come builds as an empty library.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  purrvale_options(${name})
endfunction()

# A GoogleTest executable made of every test source in a folder, registered with CTest.
function(purrvale_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${srcs})
  purrvale_options(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PURRVALE_ASSETS=${PURRVALE_ASSETS_DIR};SDL_AUDIODRIVER=dummy")
endfunction()

# A library's reset of its statics (foundation/game_statics.h) registers itself while the
# program starts, so nothing refers to it: from an archive the linker would drop it. It is
# built apart and travels as object code in the library's interface, linked into every
# program and library that links the library. The remaining arguments are what it uses.
function(purrvale_statics lib source)
  get_target_property(lib_sources ${lib} SOURCES)
  list(REMOVE_ITEM lib_sources ${source})
  set_property(TARGET ${lib} PROPERTY SOURCES ${lib_sources})
  add_library(${lib}_statics OBJECT ${source})
  target_include_directories(${lib}_statics PRIVATE ${CMAKE_SOURCE_DIR})
  purrvale_options(${lib}_statics)
  target_link_libraries(${lib}_statics PRIVATE ${ARGN})
  target_sources(${lib} INTERFACE $<TARGET_OBJECTS:${lib}_statics>)
endfunction()
