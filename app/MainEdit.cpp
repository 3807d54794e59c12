#include "app/MainModule.h"

namespace pixolt {} // namespace pixolt
