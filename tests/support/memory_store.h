#pragma once

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "services/secure_storage.h"

// An in-memory secure store for tests; any operation can be made to fail.
class MemoryStore final : public SecureStoreBackend {
public:
    QHash<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemovals = false;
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

// Installs a fresh memory store as the token store's backend and returns it.
inline MemoryStore *installMemoryStore() {
    // A refused token's marker goes to a folder of the test's own, fresh for each store.
    static QTemporaryDir markers;
    SecureStorage::setRefusalMarkerPath(markers.filePath(QStringLiteral("refused-token")));
    QFile::remove(SecureStorage::refusalMarkerPath());
    auto store = std::make_unique<MemoryStore>();
    MemoryStore *raw = store.get();
    SecureStorage::setBackend(std::move(store));
    return raw;
}
