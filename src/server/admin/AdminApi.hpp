#pragma once

#include "server/admin/AdminServer.hpp"
#include "server/core/GameServer.hpp"
#include "server/core/Services.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// The admin port's requests, all answered in JSON except /metrics (Prometheus text):
//   GET /metrics                   GET /matches            GET /check
//   GET /maintenance               POST /maintenance {"startIn","length","notice","text"}
//   DELETE /maintenance            GET /version            POST /version {"latest","minimum","downloadUrl"}
//   POST /grant {"user","amount","note","reference"}       GET /user?id=N
// Each runs its work on the game thread (posted to `gameIo`) and waits for it on the admin thread.
AdminServer::Handler MakeAdminApi(boost::asio::io_context& gameIo, GameServer& game, AccountService& accounts,
                                  MatchDesk*& desk);

}  // namespace server
