// handler_of: what a signal does now, for the tests of the signals' rooms, and a handler of the
// tests' own to tell apart from the program's.
#pragma once

#include <gtest/gtest.h>

#include <csignal>

inline void testHandler(int) {}

// The handler signal has now (SIG_DFL, SIG_IGN or a function).
inline void (*handlerOf(int signal))(int)
{
    struct sigaction action {};
    EXPECT_EQ(0, sigaction(signal, nullptr, &action));
    return action.sa_handler;
}
