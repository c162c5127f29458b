# SQLCipher 4.6, compiled from the amalgamation that scripts/install.sh generates.
set(BREVASTOL_SQLCIPHER_DIR "$ENV{BREVASTOL_CACHE}" CACHE PATH "Folder with the SQLCipher amalgamation")
if(NOT BREVASTOL_SQLCIPHER_DIR)
  set(BREVASTOL_SQLCIPHER_DIR "/var/cache/brevastol/sqlcipher" CACHE PATH "" FORCE)
elseif(NOT EXISTS "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.c" AND EXISTS "${BREVASTOL_SQLCIPHER_DIR}/sqlcipher/sqlite3.c")
  set(BREVASTOL_SQLCIPHER_DIR "${BREVASTOL_SQLCIPHER_DIR}/sqlcipher" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.c" OR NOT EXISTS "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.h")
  message(FATAL_ERROR
    "The SQLCipher amalgamation is missing from ${BREVASTOL_SQLCIPHER_DIR}. "
    "Run scripts/install.sh as root first (it generates it).")
endif()

set(BREVASTOL_SQLCIPHER_DEFINITIONS
  SQLITE_HAS_CODEC SQLCIPHER_CRYPTO_OPENSSL SQLITE_ENABLE_FTS5 SQLITE_THREADSAFE=1
  SQLITE_TEMP_STORE=2 SQLITE_ENABLE_COLUMN_METADATA SQLITE_DQS=0)

add_library(sqlcipher STATIC "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.c")
target_include_directories(sqlcipher SYSTEM PUBLIC "${BREVASTOL_SQLCIPHER_DIR}")
target_compile_definitions(sqlcipher PUBLIC ${BREVASTOL_SQLCIPHER_DEFINITIONS})
target_compile_options(sqlcipher PRIVATE -w)
set_target_properties(sqlcipher PROPERTIES POSITION_INDEPENDENT_CODE ON C_STANDARD 11)
find_package(Threads REQUIRED)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)

# Make sure this really is SQLCipher 4 with FTS5 before anything is built on it.
file(MD5 "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.c" _sqlcipher_md5)
if(NOT BREVASTOL_SQLCIPHER_CHECKED STREQUAL _sqlcipher_md5)
  set(_defs)
  foreach(d IN LISTS BREVASTOL_SQLCIPHER_DEFINITIONS)
    list(APPEND _defs "-D${d}")
  endforeach()
  try_run(_run_result _compile_result
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/sqlcipher_check.c" "${BREVASTOL_SQLCIPHER_DIR}/sqlite3.c"
    CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${BREVASTOL_SQLCIPHER_DIR}" "-DCMAKE_C_FLAGS=-O0 -w"
    COMPILE_DEFINITIONS ${_defs}
    LINK_LIBRARIES OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m
    COMPILE_OUTPUT_VARIABLE _compile_output
    RUN_OUTPUT_VARIABLE _run_output)
  if(NOT _compile_result)
    message(FATAL_ERROR "The SQLCipher amalgamation in ${BREVASTOL_SQLCIPHER_DIR} does not compile:\n${_compile_output}")
  endif()
  if(NOT _run_result EQUAL 0)
    message(FATAL_ERROR "The SQLCipher library is not usable: ${_run_output}")
  endif()
  message(STATUS "SQLCipher check: ${_run_output}")
  set(BREVASTOL_SQLCIPHER_CHECKED "${_sqlcipher_md5}" CACHE INTERNAL "")
endif()
