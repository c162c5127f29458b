# The development environment reaches its development database through the session and its
# record store only: no file under IDE names the SQLite connection or the metadata table.
# Run with -DIDE=<folder>.
file(GLOB_RECURSE sources "${IDE}/*.h" "${IDE}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "SQLiteConnection|DatabaseMetadata")
  if(lines)
    file(RELATIVE_PATH relative "${IDE}" "${source}")
    list(APPEND found "${relative}")
  endif()
endforeach()
if(found)
  list(JOIN found ", " named)
  message(FATAL_ERROR "These files of the development environment reach past the database session: ${named}")
endif()
