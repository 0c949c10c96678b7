#pragma once

#include <functional>
#include <string_view>

namespace game {

// What the network side tells the parts above it, without knowing who they are: the connection
// became usable, it was lost (the screens go home, without a sign-in), the user asked on the
// connection-lost panel to connect again, or a message's handler failed with a programming error.
// Listeners run in the order they subscribed, on the main thread, at the moment of the event.
enum class NetEvent { Connected, Lost, ReConnect, HandlerFailed };

// `detail`: the event name of the message for HandlerFailed, else empty.
using NetListener = std::function<void(NetEvent event, std::string_view detail)>;

// Listeners are process-wide state, cleared for every test through engine::ProcessState.
void ListenToNet(NetListener listener);
void PublishNet(NetEvent event, std::string_view detail = {});

}  // namespace game
