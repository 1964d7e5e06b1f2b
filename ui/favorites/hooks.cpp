/*
 * Stores the address of UpdateCurrentFavorite in the table that UiHooksToFill returns.
 */
#include "favorites/hooks.h"

#include "base/uihooks.h"
#include "favorites/favoritecmd.h"

namespace Kvpf {

void InstallFavoritesHooks()
{
    UiHooksToFill().currentFavoriteFollows = &UpdateCurrentFavorite;
}

}  // namespace Kvpf
