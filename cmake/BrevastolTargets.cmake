# Compile settings shared by every target of the project.
add_library(brevastol_options INTERFACE)
target_compile_options(brevastol_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>)
target_compile_definitions(brevastol_options INTERFACE
  BREVASTOL_VERSION="${PROJECT_VERSION}")

# Collects the sources of the runtime layers. Widget code lives in a "Views"
# folder of its layer and goes into the UI library; everything else is core.
function(brevastol_collect_sources out_core out_ui)
  set(core)
  set(ui)
  foreach(layer IN LISTS ARGN)
    file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h")
    foreach(f IN LISTS layer_sources)
      if(f MATCHES "/Views/")
        list(APPEND ui "${f}")
      else()
        list(APPEND core "${f}")
      endif()
    endforeach()
  endforeach()
  set(${out_core} "${core}" PARENT_SCOPE)
  set(${out_ui} "${ui}" PARENT_SCOPE)
endfunction()

# Compiles the runtime's resources into a target. Everything under
# resources/runtime is embedded under ":/" with its relative path, except the
# interface text tables: those are kept as one fragment per layer and language
# (resources/runtime/Localization/<code>/<Layer>.json) so that parallel work does not
# collide in one file, and merged at build time into ":/Localization/<code>.json".
function(brevastol_add_runtime_resources target)
  set(root "${PROJECT_SOURCE_DIR}/resources/runtime")
  file(GLOB_RECURSE plain_files CONFIGURE_DEPENDS RELATIVE "${root}" "${root}/*")
  list(FILTER plain_files EXCLUDE REGEX "^Localization/")
  file(GLOB language_dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true "${root}/Localization/*")
  set(out_root "${CMAKE_CURRENT_BINARY_DIR}/runtime-resources")
  set(generated)
  foreach(dir IN LISTS language_dirs)
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    get_filename_component(code "${dir}" NAME)
    file(GLOB fragments CONFIGURE_DEPENDS "${dir}/*.json")
    set(out "${out_root}/Localization/${code}.json")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFRAGMENT_DIR=${dir}
              -P "${PROJECT_SOURCE_DIR}/cmake/MergeTextTables.cmake"
      DEPENDS ${fragments} "${PROJECT_SOURCE_DIR}/cmake/MergeTextTables.cmake"
      COMMENT "Merging the ${code} interface texts" VERBATIM)
    list(APPEND generated "Localization/${code}.json")
  endforeach()
  foreach(f IN LISTS plain_files)
    configure_file("${root}/${f}" "${out_root}/${f}" COPYONLY)
  endforeach()
  set(all)
  foreach(f IN LISTS generated plain_files)
    list(APPEND all "${out_root}/${f}")
  endforeach()
  if(all)
    qt_add_resources(${target} "brevastol_runtime_resources" PREFIX "/" BASE "${out_root}"
      FILES ${all})
  endif()
endfunction()
