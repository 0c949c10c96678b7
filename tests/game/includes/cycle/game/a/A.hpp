#pragma once

#include "game/b/B.hpp"
