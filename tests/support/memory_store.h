#pragma once

#include <QHash>

#include "services/secure_storage.h"

// An in-memory secure store for tests; any operation can be made to fail.
class MemoryStore final : public SecureStoreBackend {
public:
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemovals = false;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (failReads)
            throw SecureStorageError("read refused");
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        if (failWrites)
            throw SecureStorageError("write refused");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        if (failRemovals)
            throw SecureStorageError("removal refused");
        values.remove(key);
        co_return;
    }
};
