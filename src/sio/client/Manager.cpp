/*
 * Forwards the public client calls to a shared Impl, which holds the connection state and can
 * outlive the Manager while its handlers are pending.
 */
#include "sio/client/Manager.hpp"

#include "sio/client/ManagerImpl.hpp"

namespace sio {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

Manager::Manager(asio::io_context& io, std::string url, ManagerOptions options)
    : impl_(std::make_shared<Impl>(*this, io, std::move(url), std::move(options))) {}

// Dropping impl_ alone would not stop the work, since pending handlers may still share it; Detach
// ends the session and cuts the link back to this object.
Manager::~Manager() { impl_->Detach(); }

void Manager::Open() { impl_->Open(); }
void Manager::Close() { impl_->Close(); }
ConnectionState Manager::State() const { return impl_->State(); }
const std::string& Manager::Id() const { return impl_->Id(); }
const std::string& Manager::EngineId() const { return impl_->EngineId(); }
void Manager::On(std::string event, Handler handler) { impl_->On(std::move(event), std::move(handler)); }
void Manager::Off(const std::string& event) { impl_->Off(event); }
bool Manager::Emit(std::string_view event, const Args& args) { return impl_->Emit(event, args); }
bool Manager::Emit(std::string_view event, std::string text) { return impl_->Emit(event, Args{Json(std::move(text))}); }

}  // namespace sio
