/*
 * Supplies the form's job-control connection step, which connects nothing here.
 */
#include "app/MainModule.h"

namespace pixolt {

void TPixoltForm::ConnectJobControls() {}

} // namespace pixolt
