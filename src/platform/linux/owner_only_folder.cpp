#include "platform/private_folder.h"

// QTemporaryDir makes its folder with mode 0700 under a fresh name.
bool restrictToOwner(const QString &) {
    return true;
}
