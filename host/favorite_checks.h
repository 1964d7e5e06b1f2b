// The checks the favorite commands share, raised as HostError: the one
// name check of every favorite road, and the host's words for what
// CUICmd_Favorite::WriteFavorite refused.
#pragma once

#include <string>

#include "favorites/favoritecmd.h"

namespace host {

// Raises HostError for a name CUICmd_Favorite::CheckFavoriteName refuses.
void RequireValidFavoriteName(Kvpf::CUICmd_Favorite& command, const std::u16string& name);
// Returns for Saved and Replaced; else raises HostError saying why nothing
// was `what` ("saved", "imported").
void RequireFavoriteWritten(Kvpf::CUICmd_Favorite& command, Kvpf::FavoriteWriteResult result,
                            const std::u16string& name, const char* what);

}  // namespace host
