#include "app/MainModule.h"

namespace pixolt {

void TPixoltForm::ConnectHelp() {}

} // namespace pixolt
