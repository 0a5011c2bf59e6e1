# The sample add-on airport: a BGL file written from its readable source by tools/bglgen, on the
# drive D: of the sample (APX_DRIVES=${CMAKE_BINARY_DIR}/sample/drives) where the sample
# scenery.cfg (sample/sim/ProgramData) names it.
set(APX_BGL_SOURCE ${CMAKE_SOURCE_DIR}/sample/scenery-src/EGLL.txt)
set(APX_SAMPLE_BGL "${CMAKE_BINARY_DIR}/sample/drives/d/Addons/Heathrow Sample/scenery/EGLL.bgl")
add_custom_command(OUTPUT ${APX_SAMPLE_BGL}
  COMMAND bglgen ${APX_BGL_SOURCE} ${APX_SAMPLE_BGL}
  DEPENDS bglgen ${APX_BGL_SOURCE}
  COMMENT "Writing the sample add-on airport EGLL.bgl")
add_custom_target(sample_bgl ALL DEPENDS ${APX_SAMPLE_BGL})
if(TARGET test_airports)
  add_dependencies(test_airports sample_bgl)
endif()
