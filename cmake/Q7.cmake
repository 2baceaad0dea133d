# Shared build settings and helpers for every target of the project.

# Every test, benchmark and fuzz executable links most of the engine's static
# libraries, so linking is a large part of a cold build; lld and gold take a
# third to a half of the CPU time of the default bfd (lld less wall time, as it
# links on several threads). Q7_LINKER names one (bfd for the default); empty
# takes the first of lld and gold that links here.
set(Q7_LINKER "" CACHE STRING "Linker passed to -fuse-ld= (gold, lld, bfd); empty picks lld or gold")
include(CheckLinkerFlag)
if(Q7_LINKER)
  set(_q7_linkers ${Q7_LINKER})
else()
  set(_q7_linkers lld gold)
endif()
foreach(_ld ${_q7_linkers})
  check_linker_flag(CXX -fuse-ld=${_ld} Q7_LINKER_${_ld}_WORKS)
  if(Q7_LINKER_${_ld}_WORKS)
    add_link_options(-fuse-ld=${_ld})
    break()
  elseif(Q7_LINKER)
    message(FATAL_ERROR "Q7_LINKER=${Q7_LINKER}: the compiler cannot link with -fuse-ld=${Q7_LINKER}")
  endif()
endforeach()

# Warnings and flags every target of ours gets.
add_library(q7_options INTERFACE)
target_compile_options(q7_options INTERFACE
  -Wall -Wextra
  # Our operator new returns null instead of throwing; make new-expressions check for it.
  $<$<BOOL:${Q7_KERNEL_NEW}>:$<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>>)
target_include_directories(q7_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(q7_options INTERFACE $<$<BOOL:${Q7_KERNEL_NEW}>:Q7_KERNEL_NEW=1>)

# The standard library headers most of the engine's files include. Their parse is
# most of the front end of a file (some 40,000 lines against a few thousand of
# ours), so it is done once here and the engine's libraries, the benchmarks, the
# fuzz targets and the tools reuse it (q7_use_std_pch). Only system headers:
# editing our own never rebuilds it. The tests have their own, built with their
# flags (tests/support).
add_library(q7_std_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/std_pch.cpp)
target_link_libraries(q7_std_pch PRIVATE q7_options)
target_precompile_headers(q7_std_pch PRIVATE
  <algorithm> <atomic> <cstdint> <cstdio> <cstring> <functional> <memory> <mutex> <string> <vector>)

# q7_use_std_pch(<folder>...): every library and executable made in the folders
# (and below) that is compiled with q7_options' flags reuses q7_std_pch. A target
# with other flags (one that links none of our libraries) would find the header
# invalid and parse it in full, so it is left out.
function(q7_use_std_pch)
  foreach(_dir ${ARGN})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      if(NOT _type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(_libs ${_target} LINK_LIBRARIES)
      if(_libs MATCHES "(^|;)q7_")
        target_precompile_headers(${_target} REUSE_FROM q7_std_pch)
      endif()
    endforeach()
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    if(_subdirs)
      q7_use_std_pch(${_subdirs})
    endif()
  endforeach()
endfunction()

# q7_add_subsystem(<folder> [SUBFOLDERS dirs...] [DEPENDS libs...])
# One static library per source folder; its sources are the folder's .cpp files
# and those of the SUBFOLDERS named (compiled in chunks per folder,
# q7_chunk_sources).
function(q7_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBFOLDERS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_sub ${ARG_SUBFOLDERS})
    file(GLOB _sub_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_sub}/*.cpp)
    list(APPEND _sources ${_sub_sources})
  endforeach()
  list(FILTER _sources EXCLUDE REGEX "/operator_new\\.cpp$")
  string(REPLACE "/" "_" _target "q7_${name}")
  if(_sources)
    add_library(${_target} STATIC)
    q7_chunk_sources(${_target} ${_sources})
    target_link_libraries(${_target} PUBLIC q7_options ${ARG_DEPENDS})
  else()
    # A folder that so far holds only inline code.
    add_library(${_target} INTERFACE)
    target_link_libraries(${_target} INTERFACE q7_options ${ARG_DEPENDS})
  endif()
endfunction()

# An engine file pays, before its own code, for what every file of its folder
# parses too (the precompiled header's load, the folder's shared headers and
# their templates): some 60 % of an optimised engine file's compile. So the
# files of a folder are compiled Q7_SOURCE_CHUNK at a time through generated
# chunk files, as the test files are (_q7_chunks below): named relative to
# src/, so a clone in another folder still hits ccache; touching one file
# rebuilds its chunk. A file stays alone when its folder lists it in the
# directory property Q7_SOURCE_ALONE: it defines at file scope a name another
# file of the folder defines too (check.test_chunks finds the functions), or
# a macro it does not #undef, or has a using-directive (both would reach the
# files after it).
set(Q7_SOURCE_CHUNK 12 CACHE STRING "Engine files of a folder compiled together in one translation unit (1: each alone)")

# q7_chunk_sources(<target> <files>...): adds engine (or tool) files to <target>, chunked
# per folder once the calling folder's CMakeLists.txt is read (so that the
# files' own properties and the folder's Q7_SOURCE_ALONE are known).
function(q7_chunk_sources target)
  set(_files)
  foreach(_file ${ARGN})
    get_filename_component(_file ${_file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _files ${_file})
  endforeach()
  get_target_property(_listed ${target} Q7_CHUNK_SOURCES)
  if(NOT _listed)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _q7_source_chunks [[${target}]])")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY Q7_CHUNK_SOURCES ${_files})
endfunction()

function(_q7_source_chunks target)
  get_target_property(_files ${target} Q7_CHUNK_SOURCES)
  set(_folders)
  foreach(_file ${_files})
    get_filename_component(_folder ${_file} DIRECTORY)
    list(APPEND _folders ${_folder})
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  foreach(_folder ${_folders})
    set(_members)
    foreach(_file ${_files})
      get_filename_component(_file_folder ${_file} DIRECTORY)
      if(_file_folder STREQUAL _folder)
        list(APPEND _members ${_file})
      endif()
    endforeach()
    list(SORT _members)
    file(RELATIVE_PATH _sub ${CMAKE_CURRENT_SOURCE_DIR} ${_folder})
    set(_name ${target})
    if(_sub)
      string(REPLACE "/" "_" _sub ${_sub})
      set(_name ${target}_${_sub})
    endif()
    # Engine files by their path under src/ (on every target's -I); the tools'
    # and content generators' by their path under the project's root.
    string(FIND "${_folder}/" "${PROJECT_SOURCE_DIR}/src/" _in_src)
    if(_in_src EQUAL 0)
      set(_root ${PROJECT_SOURCE_DIR}/src)
    else()
      set(_root ${PROJECT_SOURCE_DIR})
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    _q7_chunks(${target} ${_name} ${_root} "${Q7_SOURCE_CHUNK}" Q7_SOURCE_ALONE ${_members})
  endforeach()
endfunction()

# q7_link_runtime(<target>): what every executable of ours links: the Kernel-heap
# operator new (when enabled) rides in as an object so the linker always takes it.
function(q7_link_runtime target)
  if(TARGET q7_operator_new)
    target_link_libraries(${target} PRIVATE q7_operator_new)
  endif()
endfunction()

# q7_link_after(<target> <file>...): <target> is linked once the files (the
# outputs of other targets' rules, such as the sample data's stamp or the game
# binary) are built; its files still compile as soon as their own inputs are
# there. A test that only reads such a file when it runs would otherwise hold
# its whole target back (add_dependencies orders the compiles too), and at the
# end of a cold build those compiles would run one at a time.
function(q7_link_after target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARGN})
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
  # Races inside the Vulkan driver are the driver's (cmake/tsan.supp); every
  # folder's render tests draw on lavapipe (models, lights, screens), so the
  # suppressions hold in every folder.
  if(CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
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
  # The test files join the target at the end of the folder's CMakeLists.txt,
  # once their own properties are set (_q7_test_chunks).
  add_executable(${target})
  set_property(TARGET ${target} PROPERTY Q7_TEST_SOURCES ${ARG_UNPARSED_ARGUMENTS})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _q7_test_chunks [[${target}]])")
  target_link_libraries(${target} PRIVATE q7_options q7_test_support ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  target_precompile_headers(${target} REUSE_FROM q7_test_support)
  q7_link_runtime(${target})
  # NO_PRETTY_VALUES: CMake would otherwise append the printed parameter
  # ("# GetParam() = ...", memory bytes included) to every named parameterised
  # case; the case names our generators give are the whole CTest name.
  # The pictures' cases run whole scenes on lavapipe and take seconds to a
  # minute where a unit case takes milliseconds: CTest starts them first
  # (after the longer e2e runs), so that the short cases fill the end of a run.
  set(_cost 0)
  if(label STREQUAL "render")
    set(_cost 100)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} COST ${_cost} ENVIRONMENT "${environment}")
endfunction()

# Every test file pays for GoogleTest before its own code: the precompiled
# header's load and the templates its inline functions use, instantiated anew
# in every file (half a second of a two-core machine's time even for an empty
# file), and the engine headers most files of a folder share. So the test files
# of a folder are compiled Q7_TEST_CHUNK at a time, through small generated
# files that include them; touching one test file rebuilds its chunk.
# The generated files name the test files relative to tests/ (found through
# its -I), never by absolute path, so that a clone in another folder still hits
# ccache. A file with compile definitions or options of its own (paths of this
# clone, kept off the other files' commands) is chunked only with the files that
# have the same ones. A file stays alone when its folder lists it in the
# directory property Q7_TEST_ALONE (it defines a name another file of the folder
# defines too).
set(Q7_TEST_CHUNK 12 CACHE STRING "Test files compiled together in one translation unit (1: each alone)")

function(_q7_test_chunks target)
  get_target_property(_sources ${target} Q7_TEST_SOURCES)
  _q7_chunks(${target} ${target} ${PROJECT_SOURCE_DIR}/tests "${Q7_TEST_CHUNK}" Q7_TEST_ALONE ${_sources})
endfunction()

# _q7_chunks(<target> <chunk name> <root> <size> <alone property> <sources>...)
# Adds <sources> to <target>, <size> at a time through generated chunk files
# that include them by their path under <root> (on the target's -I). Files
# with compile definitions or options of their own are chunked apart, with the
# files that have the same ones.
function(_q7_chunks target chunk_name root size alone_property)
  set(_sources ${ARGN})
  get_property(_alone_names DIRECTORY PROPERTY ${alone_property})
  # Chunks of even size, at most <size> files each, over every file in order;
  # a file that stays alone or has properties of its own only leaves its own
  # chunk, so the others keep their chunks (and their cache entries).
  set(_alone)
  set(_chunks)
  set(_keys)
  set(_chunk_list)
  if(size GREATER 1)
    _q7_even_chunks(_chunk_list "${size}" ${_sources})
  else()
    set(_alone ${_sources})
  endif()
  set(_index 0)
  foreach(_chunk_files ${_chunk_list})
    string(REPLACE "|" ";" _chunk_files "${_chunk_files}")
    set(_members)
    foreach(_src ${_chunk_files})
      get_filename_component(_name ${_src} NAME)
      file(RELATIVE_PATH _local ${CMAKE_CURRENT_SOURCE_DIR} ${_src})
      get_source_file_property(_defs ${_src} COMPILE_DEFINITIONS)
      get_source_file_property(_opts ${_src} COMPILE_OPTIONS)
      if(_name IN_LIST _alone_names OR _local IN_LIST _alone_names)
        list(APPEND _alone ${_src})
      elseif(_defs OR _opts)
        if(NOT _defs)
          set(_defs "")
        endif()
        if(NOT _opts)
          set(_opts "")
        endif()
        string(SHA1 _key "${_defs}|${_opts}")
        if(NOT _key IN_LIST _keys)
          list(APPEND _keys ${_key})
          set(_defs_${_key} ${_defs})
          set(_opts_${_key} ${_opts})
        endif()
        list(APPEND _files_${_key} ${_src})
      else()
        list(APPEND _members ${_src})
      endif()
    endforeach()
    _q7_write_chunk(${_index} "" "" ${_members})
    math(EXPR _index "${_index} + 1")
  endforeach()
  # The files with properties of their own: chunks of the files that share them.
  foreach(_key ${_keys})
    _q7_even_chunks(_chunk_list "${size}" ${_files_${_key}})
    foreach(_chunk_files ${_chunk_list})
      string(REPLACE "|" ";" _members "${_chunk_files}")
      _q7_write_chunk(${_index} "${_defs_${_key}}" "${_opts_${_key}}" ${_members})
      math(EXPR _index "${_index} + 1")
    endforeach()
  endforeach()
  target_sources(${target} PRIVATE ${_alone} ${_chunks})
  # A chunk left from an earlier layout would still be read by check.test_chunks.
  file(GLOB _old ${CMAKE_CURRENT_BINARY_DIR}/chunks/${chunk_name}_*.cpp)
  foreach(_file ${_old})
    get_filename_component(_file_name ${_file} NAME)
    if(_file_name MATCHES "^${chunk_name}_[0-9]+\\.cpp$" AND NOT _file IN_LIST _chunks)
      file(REMOVE ${_file})
    endif()
  endforeach()
endfunction()

# Part of _q7_chunks: <files> in order, cut into the fewest chunks of at most
# <size> files whose sizes differ by one at most; <out> gets one element a
# chunk, its files joined by "|".
function(_q7_even_chunks out size)
  set(_files ${ARGN})
  list(LENGTH _files _count)
  math(EXPR _left "(${_count} + ${size} - 1) / ${size}")
  set(_result)
  while(_left GREATER 0)
    math(EXPR _size "(${_count} + ${_left} - 1) / ${_left}")
    list(SUBLIST _files 0 ${_size} _taken)
    if(_left GREATER 1)
      list(SUBLIST _files ${_size} -1 _files)
    endif()
    string(JOIN "|" _joined ${_taken})
    list(APPEND _result "${_joined}")
    math(EXPR _count "${_count} - ${_size}")
    math(EXPR _left "${_left} - 1")
  endwhile()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# Part of _q7_chunks: one chunk of the files given, with the definitions and
# options given, appended to the caller's _chunks; a single file joins _alone.
function(_q7_write_chunk index defs opts)
  set(_taken ${ARGN})
  list(LENGTH _taken _taken_count)
  if(_taken_count LESS 2)
    set(_alone ${_alone} ${_taken} PARENT_SCOPE)
    return()
  endif()
  set(_content "// Generated by cmake/Q7.cmake: source files compiled as one.\n")
  foreach(_src ${_taken})
    file(RELATIVE_PATH _rel ${root} ${_src})
    string(APPEND _content "#include \"${_rel}\"\n")
  endforeach()
  set(_chunk ${CMAKE_CURRENT_BINARY_DIR}/chunks/${chunk_name}_${index}.cpp)
  file(CONFIGURE OUTPUT ${_chunk} CONTENT "${_content}" @ONLY)
  # The files' own types in anonymous namespaces are theirs alone, but GCC
  # warns of them once the files come in through an #include.
  set(_options ${opts} -Wno-subobject-linkage)
  set_source_files_properties(${_chunk} PROPERTIES COMPILE_OPTIONS "${_options}")
  if(defs)
    set_source_files_properties(${_chunk} PROPERTIES COMPILE_DEFINITIONS "${defs}")
  endif()
  set(_chunks ${_chunks} ${_chunk} PARENT_SCOPE)
  # The files themselves stay in the target (for IDEs) but are compiled only
  # through their chunk.
  set_source_files_properties(${_taken} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${_taken})
endfunction()

# q7_add_shader_set(<target> LIST <list> SOURCE_DIR <dir> OUTPUT <cpp> [STAGES <letters>]
#                   [INCLUDE_DIRS dirs...] [DEPENDS files...] [PACK_ARGS args...]
#                   [GLSLANG_ARGS args...])
# Compiles each "vs"/"ps" line of a shader list (stage number name source
# switches ...; see src/resource/builtin_shaders/README.md) from HLSL to SPIR-V
# with glslang, then packs the modules with shader_pack into resource images
# written as the byte arrays of <cpp>, which joins <target>'s sources. Each step
# reruns only when its inputs change. PACK_ARGS go to shader_pack after its
# three fixed arguments (--set with the header and tables of another set, or --game).
# STAGES (default "vp") are the first letters of the stages compiled: "c" the
# compute shaders, "k" vertex shaders like "v"; GLSLANG_ARGS go to glslang.
find_program(Q7_GLSLANG glslangValidator REQUIRED)
function(q7_add_shader_set target)
  cmake_parse_arguments(ARG "" "LIST;SOURCE_DIR;OUTPUT;STAGES" "INCLUDE_DIRS;DEPENDS;PACK_ARGS;GLSLANG_ARGS" ${ARGN})
  if(NOT ARG_STAGES)
    set(ARG_STAGES vp)
  endif()
  get_filename_component(_out_dir ${ARG_OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${_out_dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIST})
  file(STRINGS ${ARG_LIST} _lines REGEX "^[${ARG_STAGES}]s ")
  set(_includes)
  foreach(_dir ${ARG_INCLUDE_DIRS})
    list(APPEND _includes -I${_dir})
  endforeach()
  set(_spv_files)
  foreach(_line ${_lines})
    string(REPLACE " " ";" _fields "${_line}")
    list(GET _fields 0 _stage)
    list(GET _fields 1 _number)
    list(GET _fields 2 _name)
    list(GET _fields 3 _source)
    list(GET _fields 4 _switches)
    set(_defines)
    if(NOT _switches STREQUAL "-")
      string(REPLACE "," ";" _switches "${_switches}")
      foreach(_switch ${_switches})
        list(APPEND _defines -D${_switch})
      endforeach()
    endif()
    if(_stage STREQUAL "ps")
      set(_glslang_stage frag)
    elseif(_stage STREQUAL "cs")
      set(_glslang_stage comp)
    else()
      set(_glslang_stage vert)
    endif()
    set(_spv ${_out_dir}/${_stage}${_number}.spv)
    # The GPU layer's bindings: the constant buffer at 0, samplers from 16, textures
    # from 32; semantics kept as decorations so input layouts match by name.
    add_custom_command(
      OUTPUT ${_spv}
      COMMAND ${Q7_GLSLANG} --quiet -D -V -S ${_glslang_stage} -e main -fhlsl_functionality1 ${ARG_GLSLANG_ARGS} ${_defines}
              ${_includes} --shift-sampler-binding 16 --shift-texture-binding 32 -o ${_spv} ${ARG_SOURCE_DIR}/${_source}
      DEPENDS ${ARG_SOURCE_DIR}/${_source} ${ARG_DEPENDS}
      COMMENT "Compiling the shader ${_name}"
      VERBATIM)
    list(APPEND _spv_files ${_spv})
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND shader_pack ${ARG_LIST} ${_out_dir} ${ARG_OUTPUT} ${ARG_PACK_ARGS}
    DEPENDS shader_pack ${_spv_files} ${ARG_LIST}
    COMMENT "Packing the shaders of ${ARG_LIST}"
    VERBATIM)
  target_sources(${target} PRIVATE ${ARG_OUTPUT})
endfunction()
