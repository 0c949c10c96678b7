# The server programs' allocator. Their network threads allocate what the application thread frees
# and the other way round; glibc's malloc takes an arena lock for nearly every such free, jemalloc
# hands them back through per-thread caches. Sanitizer and fuzz builds keep the sanitizers' own
# allocator. Without jemalloc installed the programs build with the system allocator.
option(SOS_JEMALLOC "Link the server programs with jemalloc when it is installed" ON)
set(SOS_JEMALLOC_LIBRARY "")
if(SOS_JEMALLOC AND NOT SOS_SANITIZE AND NOT SOS_TSAN AND NOT SOS_FUZZ)
  find_library(SOS_JEMALLOC_FOUND NAMES jemalloc)
  if(SOS_JEMALLOC_FOUND)
    set(SOS_JEMALLOC_LIBRARY ${SOS_JEMALLOC_FOUND})
    message(STATUS "Server programs allocate with jemalloc (${SOS_JEMALLOC_FOUND})")
  else()
    message(STATUS "jemalloc not found: the server programs use the system allocator")
  endif()
endif()

# sos_server_allocator(TARGET): links TARGET with the allocator chosen above. Kept as a needed
# library even though nothing calls it by name: it takes over malloc and free.
function(sos_server_allocator target)
  if(SOS_JEMALLOC_LIBRARY)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${SOS_JEMALLOC_LIBRARY}
                          "-Wl,--pop-state")
  endif()
endfunction()
