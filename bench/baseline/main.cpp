// drovik-bench-baseline: the floor the client is measured against. A bare frameless 1280x720
// Qt Widgets window on the screen black with one label: the boot screen's cyan status line in the
// same type. With --pulse WxH it shows instead a plain alarm-red rectangle of that size whose
// opacity runs the warning banner's pulse.

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "pulse_rectangle.h"

namespace {

QWidget *statusLabel() {
    auto *label = new QLabel(QStringLiteral("[ ИНИЦИАЛИЗАЦИЯ ЯДРА DROVIK OS... ]"));
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(0xFF00FFFF));
    label->setPalette(palette);
    return label;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QSize pulseSize;
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--pulse")) {
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(arguments[2]);
        if (size.hasMatch())
            pulseSize = QSize(size.captured(1).toInt(), size.captured(2).toInt());
    }
    if (arguments.size() != 1 && pulseSize.isEmpty()) {
        std::fprintf(stderr, "usage: drovik-bench-baseline [--pulse WIDTHxHEIGHT]\n");
        return 2;
    }

    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF020202));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    if (pulseSize.isEmpty())
        layout->addWidget(statusLabel(), 0, Qt::AlignCenter);
    else
        layout->addWidget(new PulseRectangle(pulseSize), 0, Qt::AlignCenter);

    window.resize(1280, 720);
    QRect frame(QPoint(), window.size());
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
