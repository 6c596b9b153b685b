#pragma once

#include <QCoroTask>

// Starts a coroutine that nobody waits for. An exception escaping it would vanish with the
// dropped task; here it is reported on the error log instead.
void runDetached(QCoro::Task<> task);
