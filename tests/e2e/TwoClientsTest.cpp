// Two players on two installations against the real server.
#include <gtest/gtest.h>
