#pragma once

#include <stdexcept>

namespace game {

// Thrown by a message handler that abandons the message it is reading: what could not be read and why.
class MessageError : public std::runtime_error { using std::runtime_error::runtime_error; };

}  // namespace game
