# sos_boost_net: Boost.Asio and Boost.Beast as all our networking code uses them (the sio client
# and server, the HTTP client, the game server, the tests that drive them): header-only Asio
# without the deprecated interfaces, Beast on std::string_view, TLS by OpenSSL. Linked PUBLIC by
# every library that includes Asio or Beast, so their users compile those headers the same way
# too: translation units with and without BOOST_BEAST_USE_STD_STRING_VIEW in one program break the
# one-definition rule. Not a place for anything else the libraries happen to share.
#
# Asio and Beast are used in separate-compilation mode: their non-template code is compiled once,
# in BoostNet.cpp, rather than in each of the many files that include them (a good part of those
# files' compile time in the sanitizer build). Every user must see the same mode, so it travels
# with the library like the other settings.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)

add_library(sos_boost_net STATIC ${CMAKE_CURRENT_LIST_DIR}/BoostNet.cpp)
target_link_libraries(sos_boost_net PUBLIC Boost::headers Threads::Threads OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(sos_boost_net PUBLIC BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW
  BOOST_ASIO_SEPARATE_COMPILATION BOOST_BEAST_SEPARATE_COMPILATION)
