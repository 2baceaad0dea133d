# q7_add_model_shader_set(<target> LIST <list> SOURCE_DIR <dir> OUTPUT <cpp> HEADER <header>
#                         [INCLUDE_DIRS dirs...])
# The model renderer's shader set (src/model/shaders/README.md): like
# q7_add_shader_set, with two more stages, "cs" (compute) and "ks" (the
# skinning vertex shaders); shader_pack --model packs the four tables HEADER
# declares. Compiled with --hlsl-iomap, so that buffers read through views
# stay at 32 + t and written ones at 160 + u.
function(q7_add_model_shader_set target)
  cmake_parse_arguments(ARG "" "LIST;SOURCE_DIR;OUTPUT;HEADER" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(_out_dir ${ARG_OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${_out_dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_LIST})
  file(STRINGS ${ARG_LIST} _lines REGEX "^[vpck]s ")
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
    add_custom_command(
      OUTPUT ${_spv}
      COMMAND ${Q7_GLSLANG} --quiet -D -V -S ${_glslang_stage} -e main -fhlsl_functionality1 --hlsl-iomap ${_defines}
              ${_includes} --shift-sampler-binding 16 --shift-texture-binding 32 --shift-UAV-binding 160 -o ${_spv}
              ${ARG_SOURCE_DIR}/${_source}
      DEPENDS ${ARG_SOURCE_DIR}/${_source}
      COMMENT "Compiling the shader ${_name}"
      VERBATIM)
    list(APPEND _spv_files ${_spv})
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND shader_pack ${ARG_LIST} ${_out_dir} ${ARG_OUTPUT} --model ${ARG_HEADER}
    DEPENDS shader_pack ${_spv_files} ${ARG_LIST}
    COMMENT "Packing the shaders of ${ARG_LIST}"
    VERBATIM)
  target_sources(${target} PRIVATE ${ARG_OUTPUT})
endfunction()
