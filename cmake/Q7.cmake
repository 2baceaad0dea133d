# Shared build settings and helpers for every target of the project.

# Warnings and flags every target of ours gets.
add_library(q7_options INTERFACE)
target_compile_options(q7_options INTERFACE
  -Wall -Wextra
  # Our operator new returns null instead of throwing; make new-expressions check for it.
  $<$<BOOL:${Q7_KERNEL_NEW}>:$<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>>)
target_include_directories(q7_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(q7_options INTERFACE $<$<BOOL:${Q7_KERNEL_NEW}>:Q7_KERNEL_NEW=1>)

# q7_add_subsystem(<folder> [DEPENDS libs...])
# One static library per source folder; its sources are the folder's .cpp files.
function(q7_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX "/operator_new\\.cpp$")
  string(REPLACE "/" "_" _target "q7_${name}")
  if(_sources)
    add_library(${_target} STATIC ${_sources})
    target_link_libraries(${_target} PUBLIC q7_options ${ARG_DEPENDS})
  else()
    # A folder that so far holds only inline code.
    add_library(${_target} INTERFACE)
    target_link_libraries(${_target} INTERFACE q7_options ${ARG_DEPENDS})
  endif()
endfunction()

# q7_link_runtime(<target>): what every executable of ours links: the Kernel-heap
# operator new (when enabled) rides in as an object so the linker always takes it.
function(q7_link_runtime target)
  if(TARGET q7_operator_new)
    target_link_libraries(${target} PRIVATE q7_operator_new)
  endif()
endfunction()

# q7_add_test_folder(<folder> [DEPENDS libs...])
# One test executable per folder of tests/, built from its *_test.cpp files;
# every GoogleTest case becomes a CTest test labelled "unit". The folder's
# *_render_test.cpp files (pictures compared with golden PNGs through
# tests/support/golden_image.h) make a second executable whose tests are
# labelled "render".
# GPU_DRIVER: the tests start the system's Vulkan driver; Mesa's lavapipe leaks a
# little per blit pipeline and LeakSanitizer cannot attribute it (the driver is
# unloaded by then), so those binaries run without leak checking under ASan.
# ENGINE_AT_EXIT: the tests start the whole engine, which (like the game) is
# not torn down before the process ends; no leak checking either.
function(q7_add_test_folder name)
  cmake_parse_arguments(ARG "GPU_DRIVER;ENGINE_AT_EXIT" "" "DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(_render_sources ${_sources})
  list(FILTER _sources EXCLUDE REGEX "_render_test\\.cpp$")
  list(FILTER _render_sources INCLUDE REGEX "_render_test\\.cpp$")
  set(_environment "")
  if((ARG_GPU_DRIVER OR ARG_ENGINE_AT_EXIT) AND CMAKE_CXX_FLAGS MATCHES "sanitize=address")
    set(_environment "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # Races inside the Vulkan driver are the driver's (cmake/tsan.supp).
  if((ARG_GPU_DRIVER OR ARG_ENGINE_AT_EXIT) AND CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
    set(_environment "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
  endif()
  string(REPLACE "/" "_" _target "q7_${name}_tests")
  if(_sources)
    _q7_add_test_executable(${_target} unit "${_environment}" ${_sources} DEPENDS ${ARG_DEPENDS})
  endif()
  if(_render_sources)
    _q7_add_test_executable(${_target}_render render "${_environment}" ${_render_sources} DEPENDS ${ARG_DEPENDS})
  endif()
endfunction()

function(_q7_add_test_executable target label environment)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE q7_options q7_test_support ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  q7_link_runtime(${target})
  # NO_PRETTY_VALUES: CMake would otherwise append the printed parameter
  # ("# GetParam() = ...", memory bytes included) to every named parameterised
  # case; the case names our generators give are the whole CTest name.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} ENVIRONMENT "${environment}")
endfunction()
