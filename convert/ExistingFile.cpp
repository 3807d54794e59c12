#include "convert/ExistingFile.h"

namespace pixolt {

bool WritesOver(qint8 action) {
    return action == Overwrite || action == OverwriteAll;
}
bool WritesRenamed(qint8 action) {
    return action == Rename || action == RenameAll;
}

} // namespace pixolt
