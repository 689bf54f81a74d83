#pragma once

// Running a tool from a test and keeping what it printed.

#include <string>
#include <vector>

namespace vxn::test {

/// How a program ended and what it wrote.
struct ProgramResult {
    int exitCode = -1; ///< -1 when it could not start or did not exit normally
    std::string out;
    std::string err;
};

/// Runs `argv` (argv[0] looked up on PATH) with the test's environment plus `environment` ("NAME=value",
/// replacing a variable of that name), standard input /dev/null, and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

} // namespace vxn::test
