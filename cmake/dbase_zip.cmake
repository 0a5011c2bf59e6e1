# The sample server's dbase.zip, written from the readable source by tools/dbase.
set(APX_DBASE_SOURCE ${CMAKE_SOURCE_DIR}/sample/dbase/dbase.xml)
set(APX_DBASE_ZIP ${CMAKE_BINARY_DIR}/sample/server/dbase.zip)
add_custom_command(OUTPUT ${APX_DBASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample/server
  COMMAND dbase ${APX_DBASE_SOURCE} ${APX_DBASE_ZIP}
  DEPENDS dbase ${APX_DBASE_SOURCE}
  COMMENT "Writing sample/server/dbase.zip")
add_custom_target(sample_dbase_zip ALL DEPENDS ${APX_DBASE_ZIP})
