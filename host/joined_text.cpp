/*
 * Joins strings into one, adding the separator only once some text has been gathered.
 */
#include "host/joined_text.h"

namespace host {

std::string Join(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

}  // namespace host
