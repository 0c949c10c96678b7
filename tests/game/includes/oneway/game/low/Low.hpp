#pragma once

#include "game/high/High.hpp"
