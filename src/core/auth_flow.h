#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct ApiResult;

// The length of a one-time code, on the log-in's code step as on the QR step.
inline constexpr int oneTimeCodeLength = 6;

// The identifier as the service knows it: without surrounding blanks, in small letters.
QString identifierAsSent(const QString &typed);

// A refusal's error as the error line shows it: as text, in capitals; `fallback` without one.
QString failureText(const ApiResult &result, const QString &fallback);

// What each flow of the authentication dialog owns beside its own fields: whether a request of
// it is under way, and the text it has for the dialog's error line. Every change is one state
// update: the members change, then stateChanged() is emitted once. An update that sets or clears
// the error text also emits errorMessageWritten() first: the dialog has one error line, and it
// shows what the flow that wrote last has to say.
//
// Once the dialog is no longer open, a late answer changes nothing.
class AuthFlow : public QObject {
    Q_OBJECT
public:
    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    bool isOpen() const { return _isOpen(); }

signals:
    void errorMessageWritten();
    void stateChanged();

protected:
    // `isOpen` tells whether the dialog is still open.
    AuthFlow(std::function<bool()> isOpen, QObject *parent);

    void _showError(QString message);
    // The busy state of an action whose own checks have passed: the error line cleared.
    void _beginRequest();
    // Ends the request; `change` updates the flow's own fields in the same state update.
    template <typename Change> void _endRequest(Change &&change) {
        change();
        _isLoading = false;
        emit stateChanged();
    }
    void _endRequest() {
        _endRequest([] {});
    }
    void _endRequestWithError(QString message);

    // A state update that changes the flow's own fields alone, not the error text.
    template <typename Change> void _setState(Change &&change) {
        change();
        emit stateChanged();
    }

private:
    void _write(bool loading, std::optional<QString> message);

    std::function<bool()> _isOpen;
    bool _isLoading = false;
    std::optional<QString> _errorMessage;
};
