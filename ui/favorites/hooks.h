// The favorites' entry of the hook table (base/uihooks.h): the basic tab's
// apply lets the chosen favorite follow the settings through it.
#pragma once

namespace Kvpf {

// Fills currentFavoriteFollows (favorites/favoritecmd.h). Installing again
// writes the same entry.
void InstallFavoritesHooks();

}  // namespace Kvpf
