# Shared precompiled headers for the product's libraries and programs: the third-party headers most
# of their files include (the standard library's most used parts, nlohmann-json, and for the
# networking code Boost.Asio and Boost.Beast), parsed once per build instead of once per file. Only
# third-party headers go in, so our own files see nothing of ours they did not include.
#
# BasicJson.hpp rides along: it declares the json templates that sos_json_templates compiles once,
# so a file using json no longer generates its own copy of the serializer, the parser and the
# value type's members (most of a json-heavy file's compile time in the sanitizer build).
#
# sos_precompile(target std|json|net): the kind that most of the target's files need. std: the
# standard headers only; json: and nlohmann-json; net: and Asio/Beast (for targets linking
# sos_boost_net). A file needing more than its target's kind parses the rest itself; a header
# larger than a file needs costs it time too (g++ finishes the header's pending template work in
# every file that loads it: about 0.4 s for nlohmann-json in the sanitizer build).
# With g++, one precompiled header of each kind serves every target (REUSE_FROM); macros our
# targets add on top (paths, Boost's settings) are not used by these headers, and -Winvalid-pch
# with -Werror stops the build if a header cannot be reused. Other compilers (clang for the fuzz
# build) compare the command lines strictly: each target precompiles the same headers for itself
# there.

set(SOS_PCH_STD_HEADERS
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <utility> <vector>)
set(SOS_PCH_JSON_HEADERS <nlohmann/json.hpp> ${CMAKE_CURRENT_LIST_DIR}/BasicJson.hpp)
set(SOS_PCH_NET_HEADERS
  <boost/asio/executor_work_guard.hpp> <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp>
  <boost/asio/post.hpp> <boost/asio/ssl/context.hpp> <boost/asio/steady_timer.hpp>
  <boost/beast/core.hpp> <boost/beast/http.hpp> <boost/beast/ssl.hpp> <boost/beast/websocket.hpp>)
set(SOS_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/SharedPch.cpp)

add_library(sos_json_templates STATIC ${CMAKE_CURRENT_LIST_DIR}/BasicJson.cpp ${CMAKE_CURRENT_LIST_DIR}/OrderedJson.cpp)
target_link_libraries(sos_json_templates PUBLIC nlohmann_json::nlohmann_json)

# The headers of a kind: std, json (std and nlohmann-json), net (json and Asio/Beast).
function(sos_pch_headers kind out)
  set(headers ${SOS_PCH_STD_HEADERS})
  if(kind STREQUAL "json")
    list(APPEND headers ${SOS_PCH_JSON_HEADERS})
  elseif(kind STREQUAL "net")
    list(APPEND headers ${SOS_PCH_JSON_HEADERS} ${SOS_PCH_NET_HEADERS})
  elseif(NOT kind STREQUAL "std")
    message(FATAL_ERROR "unknown precompiled header kind '${kind}' (std, json or net)")
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# One donor of each kind, built with the flags every user of that kind shares.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(kind std json net)
    sos_pch_headers(${kind} headers)
    add_library(sos_pch_${kind} OBJECT ${SOS_PCH_SOURCE})
    target_link_libraries(sos_pch_${kind} PRIVATE nlohmann_json::nlohmann_json)
    if(kind STREQUAL "net")
      target_link_libraries(sos_pch_${kind} PRIVATE sos_boost_net)
    endif()
    target_precompile_headers(sos_pch_${kind} PRIVATE ${headers})
  endforeach()
endif()

function(sos_precompile target kind)
  sos_pch_headers(${kind} headers)
  if(NOT kind STREQUAL "std")
    target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json sos_json_templates)
  endif()
  # The browser build (emscripten's clang): each target its own precompiled standard headers and
  # nlohmann-json, parsed once per target instead of once per file (a fifth of that build's
  # compile time). Asio and Beast stay out (the browser build has no Beast), and so does
  # BasicJson.hpp: the browser's files keep compiling the json code they use, inlined as before.
  if(SOS_PLATFORM STREQUAL "web")
    set(web_headers ${SOS_PCH_STD_HEADERS})
    if(NOT kind STREQUAL "std")
      list(APPEND web_headers <nlohmann/json.hpp>)
    endif()
    target_precompile_headers(${target} PRIVATE ${web_headers})
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} REUSE_FROM sos_pch_${kind})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
