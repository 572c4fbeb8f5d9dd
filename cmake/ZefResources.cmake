# zef_add_resources(TARGET SCRIPT.rc...)
# Compiles the resource scripts of one module with zefrc into one resource
# table and links it into the target's ELF file as the section ".rsrc",
# where FindResourceA and its siblings read it. Call it once per target (a
# module has one table), in the folder that defines the target. Headers are
# found beside the script and in the calling folder; data files (.bmp, .cur,
# .ico) are relative to the script that names them.
function(zef_add_resources target)
  if(NOT ARGN)
    message(FATAL_ERROR "zef_add_resources(${target}) needs at least one resource script")
  endif()
  get_target_property(done ${target} ZEF_HAS_RESOURCES)
  if(done)
    message(FATAL_ERROR "zef_add_resources called twice for ${target}: a module has one resource table")
  endif()
  set_target_properties(${target} PROPERTIES ZEF_HAS_RESOURCES ON)

  set(scripts)
  foreach(script ${ARGN})
    get_filename_component(path ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND scripts ${path})
  endforeach()

  set(table ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc.d)
  set(assembly ${CMAKE_CURRENT_BINARY_DIR}/${target}_rsrc.S)
  add_custom_command(
    OUTPUT ${table}
    # The compiler may carry the sanitizers; a build step must not fail on leaks.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:zefrc> -o ${table} -d ${depfile} -I ${CMAKE_CURRENT_SOURCE_DIR} ${scripts}
    DEPENDS zefrc ${scripts}
    DEPFILE ${depfile}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)

  file(WRITE ${assembly}.in
    "/* The resource table of ${target}, made by zefrc. */\n"
    "    .section .rsrc,\"a\",@progbits\n"
    "    .balign 8\n"
    "    .incbin \"${table}\"\n"
    "    .section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${assembly}.in ${assembly} COPYONLY)
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${table})
  target_sources(${target} PRIVATE ${assembly})
endfunction()
