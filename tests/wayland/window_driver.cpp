// The real window under a Wayland compositor that has no input devices, pressed from inside its
// own process: a drag on the title bar and drags from an edge and from corners, which must not
// move or resize the window by hand (there only the compositor places a window), then a double
// click on the title bar and the maximise button, each answered by the compositor with the new
// size, the minimise button, and last the close button, which ends the process with 0. The
// script that starts it passes the path of the protocol log this process writes and reads the
// requests from it; this prints a step's failure on stdout and ends with 1.
// Usage: wayland_window_driver PROTOCOL-LOG
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/drovik_app.h"
#include "app/edge_resize.h"
#include "core/precise_clock.h"
#include "kit/title_bar.h"
#include "kit/window_control_buttons.h"
#include "services/keychain_backend.h"
#include "services/services.h"

namespace {

// Generous: the compositor answers slowly on a loaded machine.
constexpr int answerMs = 30000;

void expect(bool holds, const char *what) {
    if (holds)
        return;
    std::printf("FAIL: %s\n", what);
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// A press, a move past the drag distance in steps, and a release, through the window as the
// platform would deliver them.
void drag(QWindow *window, QPoint from, QPoint by) {
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window, from + by * step / 4);
        // Paced as a hand moves, so that each step reaches the compositor before the next.
        QTest::qWait(20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + by);
}

void click(QWindow *window, QWidget *widget) {
    QTest::mouseClick(window, Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

// The protocol log of this process, read from a mark on.
class ProtocolLog {
public:
    explicit ProtocolLog(const QString &path)
        : _file(path) {}

    void mark() { _from = _file.size(); }

    // Waits for the compositor's answer to a state request since the mark: a configure that the
    // client acknowledges and then commits. Weston compares a new request with the last state
    // committed, so a request sent before that commit could go unanswered.
    bool waitForAnswer() {
        static const QRegularExpression steps[] = {
            QRegularExpression(QStringLiteral(R"(\] xdg_toplevel@\d+\.configure\()")),
            QRegularExpression(QStringLiteral(R"(-> xdg_surface@\d+\.ack_configure\()")),
            QRegularExpression(QStringLiteral(R"(-> wl_surface@\d+\.commit\(\))")),
        };
        return QTest::qWaitFor(
            [this] {
                if (!_file.open(QIODevice::ReadOnly))
                    return false;
                _file.seek(_from);
                const QList<QByteArray> lines = _file.readAll().split('\n');
                _file.close();
                std::size_t matched = 0;
                for (const QByteArray &line : lines) {
                    if (matched < std::size(steps) &&
                        steps[matched].match(QString::fromUtf8(line)).hasMatch())
                        ++matched;
                }
                return matched == std::size(steps);
            },
            answerMs);
    }

private:
    QFile _file;
    qint64 _from = 0;
};

class Driver {
public:
    Driver(DrovikApp &window, TitleBar &bar, EdgeResize &edges, ProtocolLog &log)
        : _window(window)
        , _bar(bar)
        , _edges(edges)
        , _log(log)
        , _handle(window.windowHandle()) {}

    void run() {
        expect(QTest::qWaitForWindowExposed(_handle, answerMs), "the window was never exposed");
        expect(_window.size() == QSize(1280, 720), "the window did not open at 1280x720");
        _pressesPlaceNothingByHand();
        _maximisesAndRestores();
        WindowControlButtons *buttons = _bar.windowButtons();
        // No answer comes: the compositor tells no client that its window is minimised.
        click(_handle, buttons->minimiseButton());
        click(_handle, buttons->closeButton());
    }

private:
    void _pressesPlaceNothingByHand() {
        const QRect opened = _window.geometry();
        drag(_handle, _onTitleBar(), QPoint(80, 50));
        // Only time shows that no placement by hand follows.
        QTest::qWait(300);
        expect(_window.geometry() == opened, "a drag on the title bar placed the window by hand");

        const int right = _window.width() - 2;
        const int bottom = _window.height() - 2;
        const struct {
            QPoint at;
            Qt::Edges edges;
            QPoint by;
        } presses[] = {
            {{right, _window.height() / 2}, Qt::RightEdge, {100, 0}},
            {{right, bottom}, Qt::RightEdge | Qt::BottomEdge, {60, 40}},
            {{1, 1}, Qt::TopEdge | Qt::LeftEdge, {-40, -30}},
        };
        for (const auto &press : presses) {
            expect(_edges.edgesAt(press.at) == press.edges, "the point lies outside its band");
            drag(_handle, press.at, press.by);
            // Only time shows that no resize by hand follows.
            QTest::qWait(300);
            expect(_window.geometry() == opened, "a drag from an edge resized the window by hand");
        }
    }

    // Maximised and restored twice, by a double click on the title bar and by the middle button;
    // each time the compositor's answer gives the window its new size.
    void _maximisesAndRestores() {
        const QSize normal = _window.size();
        const QSize workArea = _window.screen()->availableSize();
        WindowControlButton *middle = _bar.windowButtons()->maximiseButton();
        const struct {
            const char *how;
            std::function<void()> press;
        } toggles[] = {
            {"a double click on the title bar",
             [&] { QTest::mouseDClick(_handle, Qt::LeftButton, {}, _onTitleBar()); }},
            {"the maximise button", [&] { click(_handle, middle); }},
        };
        for (const auto &toggle : toggles) {
            _log.mark();
            toggle.press();
            expect(_log.waitForAnswer(), toggle.how);
            expect(_window.isMaximized() && _bar.windowButtons()->isMaximizedAsKnown(),
                   "the window does not know it is maximised");
            expect(_window.width() >= workArea.width() && _window.height() > normal.height(),
                   "the maximised window does not fill the display");
            _log.mark();
            toggle.press();
            expect(_log.waitForAnswer(), "the compositor did not answer the restore");
            expect(_window.size() == normal, "the window was not restored to its size");
            expect(!_bar.windowButtons()->isMaximizedAsKnown(), "the buttons still show restore");
        }
    }

    QPoint _onTitleBar() const { return _bar.dragArea()->mapTo(&_window, QPoint(300, 15)); }

    DrovikApp &_window;
    TitleBar &_bar;
    EdgeResize &_edges;
    ProtocolLog &_log;
    QWindow *_handle;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::printf("usage: wayland_window_driver PROTOCOL-LOG\n");
        return EXIT_FAILURE;
    }
    ProtocolLog log(QString::fromLocal8Bit(argv[1]));
    DrovikApp::applyTheme();
    // A screen that carries the title bar, in place of the boot screen and what follows it: it
    // leads nowhere, so its services are never asked.
    ApiService api(ApiService::builtInBaseUrl());
    SecureStorage storage(std::make_unique<KeychainBackend>());
    PackageManagedPlatform platform;
    PreciseClock clock;
    Services services{api, storage, platform, clock};
    auto *screen = new QWidget;
    TitleBar *bar = TitleBar::attachTo(screen);
    DrovikApp window(services, screen);
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1280, 720);
    window.setMinimumSize(1024, 600);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.show();
    auto *edges = new EdgeResize(&window);
    Driver driver(window, *bar, *edges, log);
    QTimer::singleShot(0, &window, [&driver] { driver.run(); });
    return application.exec();
}
