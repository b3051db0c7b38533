#pragma once
// The one line on stderr that the kit prints for a file it cannot use or a start that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

// Runs `action` with stderr captured: it must print exactly one line, which contains every one of `parts`.
template <typename Action>
::testing::AssertionResult PrintsOneLineWith(Action&& action, std::initializer_list<std::string> parts) {
    ::testing::internal::CaptureStderr();
    action();
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (said.empty() || said.back() != '\n' || std::count(said.begin(), said.end(), '\n') != 1)
        return ::testing::AssertionFailure() << "not one line: \"" << said << '"';
    for (const std::string& part : parts) {
        if (said.find(part) == std::string::npos)
            return ::testing::AssertionFailure() << '"' << said << "\" does not contain \"" << part << '"';
    }
    return ::testing::AssertionSuccess();
}
