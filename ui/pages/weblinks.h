// The web addresses the pages open with the shell: the device's own page,
// built from the network address the device reports, and the maker's web
// site of the resource library. Only what these checks accept is handed to
// ShellExecuteW, so that an address from outside can never become a command,
// a file or another protocol.
#pragma once

#include <string>
#include <string_view>

namespace Kvpf {

// "http://" + address + "/" when the address is a host name (labels of
// letters, digits and '-', not all of them numbers), an IPv4 literal or an
// IPv6 literal (in brackets or not; written in brackets), each with an
// optional ":port" (1 to 65535); false, with `url` empty, for anything else.
bool BuildDeviceStatusUrl(std::string_view address, std::u16string& url);

// True for an "http://" or "https://" address (either case) with a host
// and no blank, control character, quote or angle bracket.
bool IsWebAddress(std::u16string_view text);

}  // namespace Kvpf
