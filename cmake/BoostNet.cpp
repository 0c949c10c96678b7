// The compiled part of Boost.Asio, its TLS layer and Boost.Beast (their separate-compilation
// sources): built once here instead of inline in every file that uses them. See SosBoostNet.cmake.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
