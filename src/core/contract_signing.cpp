#include "core/contract_signing.h"

#include <QPointer>
#include <QTimer>

#include "core/detached_task.h"
#include "core/hold_controller.h"
#include "services/diagnostic_output.h"
#include "services/services.h"

ContractSigning::ContractSigning(Services &services, QString username, QString token,
                                 bool legalAccepted, ViewShownCheck isViewShown, QObject *parent)
    : QObject(parent)
    , _services(services)
    , _username(std::move(username))
    , _token(std::move(token))
    , _viewShownCheck(std::move(isViewShown))
    , _isAccepted(legalAccepted)
    , _holdController(new HoldController(this)) {
    connect(_holdController, &HoldController::valueChanged, this, &ContractSigning::_onHoldValue);
}

bool ContractSigning::_isViewShown() const {
    return !_viewShownCheck || _viewShownCheck();
}

void ContractSigning::startHold() {
    if (_isSigning || _isAccepted)
        return;
    _attemptsThisHold = 0;
    _holdController->forward();
}

void ContractSigning::endHold() {
    if (!_isSigning && !_isAccepted)
        _holdController->reverse();
}

void ContractSigning::_onHoldValue(double value) {
    if (!_isViewShown())
        return;
    _holdProgress = value;
    emit stateChanged();
    // Only a hold's first attempt starts here; the retry is the failed attempt's own to start.
    if (value >= signingThreshold && !_isSigning && !_isAccepted && _attemptsThisHold == 0)
        runDetached(_signContract());
}

QCoro::Task<> ContractSigning::_signContract() {
    QPointer<ContractSigning> self(this);
    // Taken by value: the lines still print when the flow is gone before the answer.
    const QString username = _username;
    const QString token = _token;
    printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ЗАПУСК ОТПРАВКИ КОНТРАКТА..."));
    printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] TARGET USERNAME: \"%1\"").arg(username));
    // Set before the wait, so that the hold's later frames start no second request.
    _isSigning = true;
    ++_attemptsThisHold;
    emit stateChanged();

    try {
        const ApiResult result = co_await _services.api.acceptLegal(username, token);
        printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ОТВЕТ ОТ СЕРВЕРА: ") +
                            result.toMapText());
        if (!self || !self->_isViewShown())
            co_return;
        if (!result.success) {
            _afterFailedAttempt();
            co_return;
        }
        _isSigning = false;
        // Accepted first, so that putting the hold at its end starts nothing.
        _isAccepted = true;
        _holdController->setValue(1);
        emit stateChanged();
    } catch (const std::exception &error) {
        printDiagnosticLine(QStringLiteral("[DEBUG_DROVIK] ОШИБКА: ") +
                            QString::fromUtf8(error.what()));
        if (!self || !self->_isViewShown())
            co_return;
        _afterFailedAttempt();
    }
}

void ContractSigning::_afterFailedAttempt() {
    const bool retry = _attemptsThisHold < attemptsPerHold;
    // Through a retry the signing goes on, and the operator's hold is still ignored.
    _isSigning = retry;
    _holdController->reverse();
    emit stateChanged();
    // From the event loop: a refusal can come back inside the call that made the attempt, and
    // the retry must not nest in it.
    if (retry)
        QTimer::singleShot(0, this, &ContractSigning::_retrySigning);
}

void ContractSigning::_retrySigning() {
    if (_isViewShown()) {
        runDetached(_signContract());
        return;
    }
    _isSigning = false;
    emit stateChanged();
}
