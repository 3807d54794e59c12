#include "app/MainModule.h"

namespace pixolt {

void TPixoltForm::ConnectOptions() {}

} // namespace pixolt
