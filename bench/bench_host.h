// Runs the host program as a child process on a machine root of its own,
// for the benchmarks that measure a whole command as a user runs it.
#pragma once

#include <string>
#include <vector>

// Runs drvhost with the arguments on the machine root (its output thrown
// away); the child's peak resident set in kilobytes, or an exception when it
// fails.
long RunHost(const std::vector<std::string>& args, const std::string& root);
