# marquee_shared_library_name(<variable> <library file> <fallback>): the name
# a shared library is loaded by (its SONAME), for a library the program opens
# with dlopen() when first needed; <fallback> where it cannot be read.
function(marquee_shared_library_name variable file fallback)
  set(name ${fallback})
  if(file AND CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "SONAME +([^ \n]+)")
      set(name ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${variable} ${name} PARENT_SCOPE)
endfunction()
