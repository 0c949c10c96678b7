#include "server/core/GuardedRun.hpp"

#include <exception>
#include <string>
#include <typeinfo>

#include <boost/asio/io_context.hpp>
#include <boost/core/demangle.hpp>

#include "server/core/LogFolder.hpp"

namespace server {

std::size_t RunGuarded(boost::asio::io_context& io, const ServerLog& log) {
  std::size_t threw = 0;
  LogFolder folds;
  auto report = [&](const std::string& what) {
    ++threw;
    const std::string line = "a handler on the game thread threw " + what + "; it was dropped, the server goes on";
    if (auto admitted = folds.Admit("handler threw", line, LogFolder::Clock::now())) log.Error(*admitted);
  };
  // A handler's exception leaves run() with that handler gone and the others still queued; run()
  // takes up where it left off.
  for (;;) {
    try {
      io.run();
      return threw;
    } catch (const std::exception& e) {
      report(boost::core::demangle(typeid(e).name()) + ": " + e.what());
    } catch (...) {
      report("a non-standard exception");
    }
  }
}

}  // namespace server
