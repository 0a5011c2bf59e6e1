# The sample server's AIG-regcodes.zip: the XML source packed as it is, beside dbase.zip.
find_program(APX_ZIP zip REQUIRED)
set(APX_AIG_REGCODES_SOURCE ${CMAKE_SOURCE_DIR}/sample/server-src/AIG-regcodes.xml)
set(APX_AIG_REGCODES_ZIP ${CMAKE_BINARY_DIR}/sample/server/AIG-regcodes.zip)
add_custom_command(OUTPUT ${APX_AIG_REGCODES_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample/server
  COMMAND ${CMAKE_COMMAND} -E rm -f ${APX_AIG_REGCODES_ZIP}
  COMMAND ${APX_ZIP} -q -j -X ${APX_AIG_REGCODES_ZIP} ${APX_AIG_REGCODES_SOURCE}
  DEPENDS ${APX_AIG_REGCODES_SOURCE}
  COMMENT "Writing sample/server/AIG-regcodes.zip")
add_custom_target(sample_aig_regcodes_zip ALL DEPENDS ${APX_AIG_REGCODES_ZIP})
