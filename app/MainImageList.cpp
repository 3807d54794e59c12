#include "app/MainModule.h"

namespace pixolt {

void TPixoltForm::ConnectImageList() {}

} // namespace pixolt
