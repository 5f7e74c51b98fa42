// The Windows registry as a source of save folders: the seam where the
// Windows registry reader (winregistry.h) answers GameRegistry's questions.
//
// Until it is joined here, Windows finds its save folders through Steam and
// GOG alone, and the window keeps the game's own key through TRegistry.
#include "core/savefolders.h"

std::unique_ptr<GameRegistry> windowsGameRegistry()
{
    return nullptr;
}
