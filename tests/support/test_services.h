#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/precise_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "memory_store.h"
#include "services/services.h"

// The services of a test: the client of the service at the base URL it names, a token store in
// memory (a refused token's marker in a folder of its own), a fake platform, and the clock it
// hands in (a ManualClock, mostly), else real time. It stands wherever Services are asked for;
// build it before what it is handed to, so that it outlives that:
//   TestServices services(*fakeService, manualClock);
//   BootScreen screen(services);
struct TestServices {
    // Nothing answers there.
    static inline const QString nowhere = QStringLiteral("http://127.0.0.1:9");

    explicit TestServices(const QString &baseUrl = nowhere)
        : TestServices(baseUrl, nullptr) {}
    TestServices(const QString &baseUrl, Clock &clock)
        : TestServices(baseUrl, &clock) {}
    explicit TestServices(const FakeService &service)
        : TestServices(service.baseUrl(), nullptr) {}
    TestServices(const FakeService &service, Clock &clock)
        : TestServices(service.baseUrl(), &clock) {}
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    operator Services &() { return services; }

    QTemporaryDir markers;
    ApiService api;
    MemoryStore *const store; // the storage's backend
    SecureStorage storage;
    FakePlatform platform;
    PreciseClock realTime;
    Services services;

private:
    TestServices(const QString &baseUrl, Clock *clock)
        : api(baseUrl)
        , store(new MemoryStore)
        , storage(std::unique_ptr<SecureStoreBackend>(store),
                  markers.filePath(QStringLiteral("refused-token")))
        , services{api, storage, platform, clock ? *clock : realTime} {}
};
