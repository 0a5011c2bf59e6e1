# Tests that run the start-up on the sample data read the built sample server's zips.
foreach(target test_shell test_e2e)
  if(TARGET ${target})
    add_dependencies(${target} sample_dbase_zip sample_aig_regcodes_zip)
  endif()
endforeach()
# The whole-program test starts both stand-ins.
if(TARGET test_e2e)
  add_dependencies(test_e2e apx_simulator apx_feed)
endif()
