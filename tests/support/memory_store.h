#pragma once

#include <QCoroTimer>
#include <QHash>
#include <chrono>

#include "services/secure_storage.h"

// An in-memory secure store for tests; any operation can be made to fail, and a write to take its
// time, as a keyring's that asks for its password does.
class MemoryStore final : public SecureStoreBackend {
public:
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemovals = false;
    std::chrono::milliseconds writeTime{0};
    int writesDone = 0;
    int reads = 0; // every read asked for, failed ones included

    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        if (failReads)
            throw SecureStorageError("read refused");
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        if (failWrites)
            throw SecureStorageError("write refused");
        if (writeTime.count() > 0)
            co_await QCoro::sleepFor(writeTime); // a keyring that takes its time
        values.insert(key, value);
        ++writesDone;
    }
    QCoro::Task<> remove(QString key) override {
        if (failRemovals)
            throw SecureStorageError("removal refused");
        values.remove(key);
        co_return;
    }
};
