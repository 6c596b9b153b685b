#include "core/auth_flow.h"

#include "services/api_result.h"

QString identifierAsSent(const QString &typed) {
    return typed.trimmed().toLower();
}

QString failureText(const ApiResult &result, const QString &fallback) {
    if (result.error.isNull() || result.error.isUndefined())
        return fallback;
    return jsonToMapText(result.error, result.keyOrder).toUpper();
}

AuthFlow::AuthFlow(std::function<bool()> isOpen, QObject *parent)
    : QObject(parent)
    , _isOpen(std::move(isOpen)) {}

void AuthFlow::_showError(QString message) {
    _write(_isLoading, std::move(message));
}

void AuthFlow::_beginRequest() {
    _write(true, std::nullopt);
}

void AuthFlow::_endRequestWithError(QString message) {
    _write(false, std::move(message));
}

void AuthFlow::_write(bool loading, std::optional<QString> message) {
    _isLoading = loading;
    _errorMessage = std::move(message);
    emit errorMessageWritten();
    emit stateChanged();
}
