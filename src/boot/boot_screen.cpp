/*
 * Draws the boot flow as a bar and a status line centred on a grid, and turns the flow's outcomes
 * into signals of its own. The constructor starts the flow, builds the widgets, connects them and
 * then draws the present state once by hand. After that the flow's stateChanged runs _refresh(),
 * which reads status, progress and the updating flag afresh. The screen keeps no copy of these,
 * and its getters ask the flow as well.
 */
#include "boot/boot_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/boot_flow.h"
#include "kit/after_next_paint.h"
#include "kit/grid_background.h"
#include "kit/labels.h"
#include "kit/plain_label.h"
#include "kit/screen_host.h"
#include "kit/theme.h"
#include "kit/title_bar.h"

namespace {

constexpr double gridOpacity = 0.02;

} // namespace

// The thin bar under the caption. It stores the last share and colour it was given, and setValue()
// only schedules a repaint, so several changes in a row may be drawn as one.
class BootProgressBar : public QWidget {
public:
    explicit BootProgressBar(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(2);
    }

    void setValue(double share, const QColor &fill) {
        _share = share;
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::withOpacity(Theme::darkGreen, 0.1));
        // The fill goes over the faint track. The clamp keeps it inside the bar: at a width of
        // 500, a share of 0.4 fills 200, and 1.2 fills 500.
        painter.fillRect(QRectF(0, 0, width() * std::clamp(_share, 0.0, 1.0), height()), _fill);
    }

private:
    double _share = 0;
    QColor _fill;
};

BootScreen::BootScreen(Services &services, QWidget *parent)
    : QWidget(parent)
    , _flow(new BootFlow(services, this)) {
    // Started before the widgets are built, which its pause then covers: nothing changes until
    // the pause is over.
    _flow->start();

    // Parented to the screen at first; the grid's layout takes it over below, when the column is
    // added to it.
    auto *column = new QWidget(this);
    column->setFixedWidth(500);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto *caption = new PlainLabel(QStringLiteral("DROVIK_OS BOOTLOADER"), column);
    caption->setFont(Theme::font(12));
    Labels::setTextColor(caption, Theme::darkGreen);
    _bar = new BootProgressBar(column);
    // Kept in a local of its own type because the member is a plain QLabel pointer, through which
    // setMaximumLines() cannot be reached.
    auto *statusLine = new PlainLabel(column);
    statusLine->setFont(Theme::font(14, Theme::Weight::bold));
    statusLine->setWordWrap(true);
    // The status may carry the version the service names.
    statusLine->setMaximumLines(3);
    _statusLine = statusLine;

    columnLayout->addWidget(caption);
    columnLayout->addSpacing(20);
    columnLayout->addWidget(_bar);
    columnLayout->addSpacing(20);
    columnLayout->addWidget(_statusLine);

    auto *grid = new GridBackground(gridOpacity);
    auto *centring = new QVBoxLayout(grid);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column, 0, Qt::AlignCenter);
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(grid);
    TitleBar::attachTo(this);

    connect(_flow, &BootFlow::stateChanged, this, &BootScreen::_refresh);
    // Whether the screen is on show is tested when the outcome arrives, so one that comes after
    // another screen took over is dropped.
    connect(_flow, &BootFlow::consoleReady, this, [this](const ConsoleProfile &console) {
        if (ScreenHost::isShown(this))
            emit consoleReady(console);
    });
    connect(_flow, &BootFlow::welcomeNeeded, this, [this] {
        if (ScreenHost::isShown(this))
            emit welcomeNeeded();
    });
    connect(_flow, &BootFlow::consoleLikely, this, [this] {
        if (ScreenHost::isShown(this))
            emit consoleLikely();
    });
    // The flow was started before the connections were made, so its state at this point has to be
    // fetched rather than waited for.
    _refresh();
    // Put off until a frame has been painted, so that asking the store does not hold up the first
    // sight of the screen.
    runAfterNextPaint(this, [flow = _flow] { flow->askStoreAhead(); });
}

QString BootScreen::status() const {
    return _flow->status();
}

double BootScreen::progress() const {
    return _flow->progress();
}

bool BootScreen::isUpdating() const {
    return _flow->isUpdating();
}

void BootScreen::_refresh() {
    const QColor accent = _flow->isUpdating() ? Theme::amber : Theme::cyan;
    _bar->setValue(_flow->progress(), accent);
    _statusLine->setText(_flow->status());
    Labels::setTextColor(_statusLine, accent);
    // Emitted last, so that a listener finds the bar and the status line already set.
    emit stateChanged();
}
