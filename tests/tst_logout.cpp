/*
 * Runs the log-out coroutine to its end against an in-memory store, once with removals allowed and
 * once refused, and checks both the returned result and whether the token is left.
 */
#include <QCoroTask>
#include <QTest>

#include "core/logout.h"
#include "memory_store.h"

Q_DECLARE_METATYPE(LogoutResult)

class TestLogout : public QObject {
    Q_OBJECT

private slots:
    // The console leaves only when the token is really gone: a store that refuses keeps both.
    void logout_data() {
        QTest::addColumn<bool>("storeRefuses");
        QTest::addColumn<LogoutResult>("result");
        QTest::newRow("store deletes") << false << LogoutResult::tokenDeleted;
        QTest::newRow("store refuses") << true << LogoutResult::tokenKept;
    }
    void logout() {
        QFETCH(bool, storeRefuses);
        QFETCH(LogoutResult, result);
        MemoryStore *store = installMemoryStore();
        store->values.insert(SecureStorage::tokenKey, QStringLiteral("token-1"));
        store->failRemovals = storeRefuses;
        QCOMPARE(QCoro::waitFor(::logout()), result);
        // One flag drives both sides: removal refused means the token must still be there, removal
        // allowed means it must be gone.
        QCOMPARE(store->values.contains(SecureStorage::tokenKey), storeRefuses);
    }
};

QTEST_GUILESS_MAIN(TestLogout)
#include "tst_logout.moc"
