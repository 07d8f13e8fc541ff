/*
 * Registers the two account windows, frmItems and frmSale1, as single-use windows with factories
 * that create them on demand, and opens the item window by its registered name.
 */
#include "AccountCommands.h"
#include "frmItems.h"
#include "frmSale1.h"

namespace AccountCommands {

void registerWindows(const Registrar &reg)
{
    reg({QStringLiteral("frmItems"), QStringLiteral("The items window"), Workspace::Reuse::Single, [] { return new frmItems; }});
    reg({QStringLiteral("frmSale1"), QStringLiteral("The material issue window"), Workspace::Reuse::Single, [] { return new frmSale1; }});
}

void openItemMaster() { Workspace::openWindow(QStringLiteral("frmItems")); }

} // namespace AccountCommands
