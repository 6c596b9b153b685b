#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class HackerButton;
class HackerInput;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

// The identifier and key fields that the dialog's host owns: the log-in and the registration
// steps take turns to show them, and the code steps send what they hold.
struct SharedFields {
    HackerInput *identifier;
    HackerInput *securityKey;
};

// One step of the authentication dialog: the heading in the step's accent colour, the error line
// under it, the step's own content, and the step's button with the progress indicator that
// stands in its place while a request is under way. The widgets are retained; the host brings
// the step up to date with refresh() and showFrame() whenever it is shown.
class AuthStepView : public QWidget {
    Q_OBJECT
public:
    // What every step shows of the dialog's state.
    struct Frame {
        std::optional<QString> errorMessage;
        bool isLoading = false;
        // A completed log-in waits for its token to be stored: the button tries the store again.
        bool retriesStore = false;
    };

    QColor accentColor() const { return _accentColor; }
    void showFrame(const Frame &frame);
    // Brings the step's own content up to date with its flow.
    virtual void refresh() {}
    // The fields, then the button: what Tab visits in the step, top to bottom.
    QList<QWidget *> focusOrder() const { return _focusOrder; }
    // Does what a click on the button does, unless a progress indicator stands in its place.
    void pressButton();

signals:
    // The button was pressed while it stands for trying the store again.
    void storeRetryRequested();

protected:
    AuthStepView(const QString &heading, const QColor &accentColor, SharedFields shared,
                 QWidget *parent = nullptr);

    // The dialog's identifier and key fields, which the step shows or sends.
    const SharedFields _shared;

    // The step's column: what the step adds goes below the error line, top to bottom.
    QVBoxLayout *_content() const { return _column; }
    // An empty place in the content for a field that moves between steps.
    QBoxLayout *_addSlot();
    // Shows the dialog's identifier and key in two slots of this step, in its accent colour.
    void _placeSharedFields(QBoxLayout *identifierSlot, QBoxLayout *keySlot,
                            const QString &identifierLabel);
    // Ends the content with the step's button, which runs `action`, and the progress indicator
    // that replaces it while busy (none: the button stays while a request runs). Tab visits
    // `fields` first, top to bottom, then the button.
    void _addButton(HackerButton *button, BusyIndicator *busy, std::function<void()> action,
                    QList<QWidget *> fields, Qt::Alignment alignment = {});

private:
    QLabel *_buildHeader(const QString &heading);
    QLabel *_buildError();

    QColor _accentColor;
    QVBoxLayout *_column;
    QLabel *_errorLine;
    HackerButton *_button = nullptr;
    QString _caption; // the button's own caption
    BusyIndicator *_busy = nullptr;
    std::function<void()> _action;
    bool _retriesStore = false;
    QList<QWidget *> _focusOrder;
};
