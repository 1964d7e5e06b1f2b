// Items said in a row.
#pragma once

#include <string>
#include <vector>

namespace host {

// The items in a row, with the separator between them.
std::string Join(const std::vector<std::string>& items, const char* separator = " ");

}  // namespace host
