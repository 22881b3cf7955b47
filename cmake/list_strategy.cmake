# list_strategy(TARGET STRATEGY [KEEP NAME...]): compiles TARGET's sources
# with the list module's insertion strategy STRATEGY (place: the item is
# allocated at its place, splice: a prepared item is spliced in) and every
# function of the module, and vypis, named with the strategy as suffix
# (zarad_place, vypis_splice, ...), as sorted_list/strategies.h declares
# them, so that both strategies link into one binary; the names KEEP lists
# are left to the target.
set(LIST_STRATEGY_FUNCTIONS create_item zarad_rek2 zarad_rek zarad freeList vypis)

function(list_strategy target strategy)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "KEEP")
  if(strategy STREQUAL "place")
    target_compile_definitions(${target} PRIVATE SORTED_LIST_ALLOCATE_AT_PLACE)
  elseif(strategy STREQUAL "splice")
    target_compile_definitions(${target} PRIVATE SORTED_LIST_SPLICE)
  else()
    message(FATAL_ERROR "list_strategy: ${strategy} is neither place nor splice")
  endif()
  foreach(function IN LISTS LIST_STRATEGY_FUNCTIONS)
    if(NOT function IN_LIST arg_KEEP)
      target_compile_definitions(${target} PRIVATE ${function}=${function}_${strategy})
    endif()
  endforeach()
endfunction()
