# The icons that stand in for the system symbols: the Tabler icon set that
# scripts/install.sh fetches into the cache folder. The programs carry every icon the
# symbol catalogue lists and every icon resources/runtime/Symbols/aliases.txt names,
# packed into one file, together with the set's licence; the development environment
# also carries the catalogue's names, search terms and categories for its symbol picker.
# The version is the one scripts/install.sh fetches, read from there so the two never differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/install.sh")
file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/install.sh" _icons_version_line REGEX "^ICONS_VERSION=")
string(REGEX REPLACE "^ICONS_VERSION=\"?([0-9.]+)\"?$" "\\1" BREVASTOL_ICONS_VERSION "${_icons_version_line}")
if(NOT BREVASTOL_ICONS_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "scripts/install.sh names no icon version (ICONS_VERSION=…).")
endif()
if(DEFINED ENV{BREVASTOL_CACHE} AND NOT "$ENV{BREVASTOL_CACHE}" STREQUAL "")
  set(_icons_default "$ENV{BREVASTOL_CACHE}/tabler-icons")
else()
  set(_icons_default "/var/cache/brevastol/tabler-icons")
endif()
set(BREVASTOL_ICONS_CACHE "${_icons_default}" CACHE PATH "Folder with the unpacked Tabler icon sets, one folder per version")
set(BREVASTOL_ICONS_DIR "${BREVASTOL_ICONS_CACHE}/${BREVASTOL_ICONS_VERSION}")

# The generator that turns the icon set into the programs' symbol catalogue, built for
# the machine that builds.
function(_brevastol_symbol_generator)
  if(NOT TARGET SymbolCatalogueGenerator)
    add_executable(SymbolCatalogueGenerator "${PROJECT_SOURCE_DIR}/cmake/generators/SymbolCatalogueGenerator.cpp")
    target_link_libraries(SymbolCatalogueGenerator PRIVATE Qt6::Core)
  endif()
endfunction()

function(_brevastol_require_icons)
  if(NOT EXISTS "${BREVASTOL_ICONS_DIR}/LICENSE" OR NOT EXISTS "${BREVASTOL_ICONS_DIR}/icons.json")
    message(FATAL_ERROR
      "The Tabler icons ${BREVASTOL_ICONS_VERSION} are missing from ${BREVASTOL_ICONS_DIR}. "
      "Run scripts/install.sh as root first (it fetches them).")
  endif()
endfunction()

# Embeds into a target the icon pack ":/Symbols/icons.pack" (every icon the catalogue
# lists and every icon the alias table names, in one file) and the set's licence as
# ":/Symbols/tabler/LICENSE".
function(brevastol_add_symbol_icons target alias_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${alias_file}")
  _brevastol_require_icons()
  _brevastol_symbol_generator()
  file(STRINGS "${alias_file}" lines ENCODING UTF-8)
  set(icons)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(NOT line MATCHES "^[a-z0-9.]+\t((outline|filled)/[a-z0-9-]+)$")
      message(FATAL_ERROR "${alias_file}:${line_number}: not a symbol name, a tab and an icon: ${line}")
    endif()
    list(APPEND icons "${CMAKE_MATCH_1}")
  endforeach()
  list(REMOVE_DUPLICATES icons)
  set(missing)
  foreach(icon IN LISTS icons)
    if(NOT EXISTS "${BREVASTOL_ICONS_DIR}/icons/${icon}.svg")
      list(APPEND missing "${icon}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "The Tabler icons ${BREVASTOL_ICONS_VERSION} have no ${missing_text}.")
  endif()
  set(out_root "${CMAKE_CURRENT_BINARY_DIR}/symbol-icons")
  set(pack "${out_root}/Symbols/icons.pack")
  add_custom_command(OUTPUT "${pack}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_root}/Symbols"
    COMMAND SymbolCatalogueGenerator pack "${BREVASTOL_ICONS_DIR}" "${alias_file}" "${pack}"
    DEPENDS SymbolCatalogueGenerator "${alias_file}" "${BREVASTOL_ICONS_DIR}/icons.json"
    COMMENT "Packing the symbol icons"
    VERBATIM)
  set_source_files_properties("${pack}" PROPERTIES GENERATED TRUE)
  configure_file("${BREVASTOL_ICONS_DIR}/LICENSE" "${out_root}/Symbols/tabler/LICENSE" COPYONLY)
  qt_add_resources(${target} "brevastol_symbol_icons" PREFIX "/" BASE "${out_root}"
    FILES "${pack}" "${out_root}/Symbols/tabler/LICENSE")
endfunction()

# Embeds into a target the symbol picker's catalogue: ":/Symbols/catalogue/" with
# "symbol_order.json", "symbol_search.json" and "symbol_categories.json".
function(brevastol_add_symbol_catalogue target)
  _brevastol_require_icons()
  _brevastol_symbol_generator()
  set(out_root "${CMAKE_CURRENT_BINARY_DIR}/symbol-catalogue")
  set(folder "${out_root}/Symbols/catalogue")
  set(files "${folder}/symbol_order.json" "${folder}/symbol_search.json" "${folder}/symbol_categories.json")
  add_custom_command(OUTPUT ${files}
    COMMAND SymbolCatalogueGenerator catalogue "${BREVASTOL_ICONS_DIR}" "${folder}"
    DEPENDS SymbolCatalogueGenerator "${BREVASTOL_ICONS_DIR}/icons.json"
    COMMENT "Generating the symbol catalogue"
    VERBATIM)
  set_source_files_properties(${files} PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} "brevastol_symbol_catalogue" PREFIX "/" BASE "${out_root}" FILES ${files})
endfunction()
