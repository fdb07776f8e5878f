# The page: the three programs as one WebAssembly module for the browser, with the
# page's canvas as the window (platform/web/), and the page's own files (web/site/).
# Included by the top CMakeLists.txt when BILLIARD_PAGE is on (scripts/web.sh): first
# for the compile and link options, then add_page() makes the module and the site.

# How a blocking key read or wait gives the browser its turn:
#   asyncify     the program's stack is put aside and taken up again (Asyncify), with
#                C++ exceptions caught only at the run's end; the page ends a run by
#                never waking it (the site)
#   asyncify-js  the same with C++ exceptions through JavaScript (for its figures)
#   none         neither: the page cannot run it; headless runs under node only (for
#                the figures of the other two)
set(BILLIARD_WEB_BLOCKING asyncify CACHE STRING "asyncify, asyncify-js or none")
# Also loadable by node, for headless runs of the module (figures).
option(BILLIARD_WEB_NODE "The module also loads under node" OFF)
set(BILLIARD_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "where the page's folder is made")

set(_page_link)
set(_asyncify -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['web_sleep','web_wait_key']"
    -sASYNCIFY_STACK_SIZE=65536)
# The run's own ends catch as the native run's do (app/run.cpp: run_program, run and
# end_matches, by their mangled names): the match over a link ends a run by a throw (the
# opponent or the table gone, a forfeit, hashes that differ), and its trace and record
# end as natively. Only these three functions catch, through JavaScript; a throw passes
# through every other one as before. A compile option only: given to the link as well it
# would bring the system libraries' catching builds (270 KB more). The browser test "a
# host that leaves" fails should a name here go stale.
set(_run_ends "-sEXCEPTION_CATCHING_ALLOWED=['_ZN3app11run_programEiPPcRKN4core7ProgramERKNS2_5RulesE','_ZN3app12_GLOBAL__N_13runERKN7session7OptionsERKN4core7ProgramERKNS5_5RulesE','_ZN3app12_GLOBAL__N_111end_matchesERNS_9MatchBookERN7session3RunEPi']")
if(BILLIARD_WEB_BLOCKING STREQUAL "asyncify")
  add_compile_options(${_run_ends})
  set(_page_link ${_asyncify})
elseif(BILLIARD_WEB_BLOCKING STREQUAL "asyncify-js")
  add_compile_options(-fexceptions)
  set(_page_link -fexceptions ${_asyncify})
elseif(NOT BILLIARD_WEB_BLOCKING STREQUAL "none")
  message(FATAL_ERROR "BILLIARD_WEB_BLOCKING must be asyncify, asyncify-js or none")
endif()
set(_page_environment web)
if(BILLIARD_WEB_NODE)
  set(_page_environment web,node)
endif()
add_compile_options(-Os)  # small code; the arithmetic stays exact (no fast-math)

function(add_page)
  add_executable(page ${CMAKE_SOURCE_DIR}/programs/web/main.cpp)
  target_link_libraries(page PRIVATE qorin3_rules dorva_rules vuzuvivi_rules net_transport)
  add_dependencies(page sprites)
  set(_library ${CMAKE_SOURCE_DIR}/platform/web/library.js)
  target_link_options(page PRIVATE
    -Os
    -sMODULARIZE=1 -sEXPORT_NAME=createBilliard -sENVIRONMENT=${_page_environment}
    -sINVOKE_RUN=0 ${_page_link}
    "-sEXPORTED_FUNCTIONS=['_web_main','_web_key_down','_web_pointer','_web_where','_web_mark','_malloc']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','stringToUTF8']"
    -sALLOW_MEMORY_GROWTH=1
    --js-library ${_library}
    # The sprite files where the programs look for them once installed.
    --embed-file ${BILLIARD_DATA_BUILD}@${CMAKE_INSTALL_PREFIX}/${BILLIARD_DATA_SUBDIR})
  set_target_properties(page PROPERTIES OUTPUT_NAME billiard LINK_DEPENDS ${_library}
                        RUNTIME_OUTPUT_DIRECTORY ${BILLIARD_SITE_DIR})

  # The page's own files beside the module.
  file(GLOB _site CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/*)
  set(_copies)
  foreach(f ${_site})
    get_filename_component(_name ${f} NAME)
    add_custom_command(OUTPUT ${BILLIARD_SITE_DIR}/${_name}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${BILLIARD_SITE_DIR}/${_name}
      DEPENDS ${f})
    list(APPEND _copies ${BILLIARD_SITE_DIR}/${_name})
  endforeach()
  add_custom_target(site ALL DEPENDS page ${_copies})
endfunction()

# The page's link to a table alone (tests/web/link_probe.cpp), for the browser tests: a
# small module beside the site, never part of it.
function(add_link_probe)
  add_executable(link_probe EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/web/link_probe.cpp)
  target_link_libraries(link_probe PRIVATE net_transport)
  target_link_options(link_probe PRIVATE -Os
    -sMODULARIZE=1 -sEXPORT_NAME=createLinkProbe -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['ccall']" -sALLOW_MEMORY_GROWTH=1)
  set_target_properties(link_probe PROPERTIES
                        RUNTIME_OUTPUT_DIRECTORY ${BILLIARD_SITE_DIR}/../link-probe)
endfunction()
