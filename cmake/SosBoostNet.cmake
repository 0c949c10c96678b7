# sos_boost_net: Boost.Asio and Boost.Beast as all our networking code uses them (the sio client
# and server, the HTTP client, the game server, the tests that drive them): header-only Asio
# without the deprecated interfaces, Beast on std::string_view, TLS by OpenSSL. Linked PUBLIC by
# every library that includes Asio or Beast, so their users compile those headers the same way
# too: translation units with and without BOOST_BEAST_USE_STD_STRING_VIEW in one program break the
# one-definition rule. Not a place for anything else the libraries happen to share.
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)

add_library(sos_boost_net INTERFACE)
target_link_libraries(sos_boost_net INTERFACE Boost::headers Threads::Threads OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(sos_boost_net INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_BEAST_USE_STD_STRING_VIEW)
