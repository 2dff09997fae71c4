/*
 * Pins the exact version text, so changing the version means updating this literal.
 */
#include <gtest/gtest.h>

#include "surum.hpp"

TEST(Iskelet, SurumMetni) { EXPECT_STREQ(motor::kMotorSurumu, "0.1.7"); }
