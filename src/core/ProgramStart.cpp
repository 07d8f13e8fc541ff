#include "ProgramStart.h"
#include "AppState.h"
#include "ControlMessages.h"
#include "KeyboardReturn.h"
#include "QtVersionCheck.h"
#include "frmSplash.h"

namespace ProgramStart {

bool prepare()
{
    if (!QtVersionCheck::allowsStart())
        return false;
    App::SetProgramColours();
    PrepareProgramFolder();
    routeControlMessages();
    KeyboardReturn::install();
    return true;
}

} // namespace ProgramStart
