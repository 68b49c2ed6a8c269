/*
 * Gathers the class descriptions of the front end's behaviours into one table, so that a class can
 * be found by its name. A behaviour left out of the table cannot be found through it.
 */
#include "frontend/classes.h"

#include "frontend/GameManager.h"
#include "frontend/Levelss.h"
#include "frontend/MainManager.h"
#include "frontend/MainmenuManager.h"
#include "frontend/Store.h"
#include "frontend/StoreControler.h"
#include "frontend/Typing.h"
#include "frontend/Typing1.h"
#include "frontend/descriptions.h"
#include "frontend/forads.h"
#include "frontend/levelSelection.h"

namespace commando::frontend {

std::span<const platform::ClassInfo* const> classes() {
    // Every behaviour class of this layer, for name lookup by the console and editors.
    static const platform::ClassInfo* const list[] = {
        &MainmenuManager::info(), &levelSelection::info(), &StoreControler::info(), &Typing::info(),
        &Typing1::info(),         &forads::info(),         &MainManager::info(),    &Levelss::info(),
        &Store::info(),           &GameManager::info(),    &descriptions::info(),
    };
    // The span only points at the array; since the array is static, the span stays valid after the
    // return.
    return list;
}

}  // namespace commando::frontend
