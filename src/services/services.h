#pragma once

#include "core/clock.h"
#include "services/api_service.h"
#include "services/platform.h"
#include "services/secure_storage.h"

// Everything the flows reach outside the process through: the service client, the token store,
// the operating system's services and the clock they take their time from. `main` builds the
// real ones and hands them to the navigator, which hands them to the screens it makes and they to
// their flows; a test or a tool builds its own. Each of them outlives every screen and flow it is
// handed to.
struct Services {
    ApiService &api;
    SecureStorage &storage;
    Platform &platform;
    Clock &clock;
};
