// drovik-gallery [--scale F] OUTDIR: renders every component state and every screen offscreen,
// one PNG each, at device pixel ratio F (default 1): each picture is F times the logical size.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTextStream>
#include <QWidget>

#include <cstring>
#include <memory>

#include "app/drovik_app.h"
#include "gallery.h"
#include "services/diagnostic_output.h"

namespace {

bool render(const GalleryArea &area, const GalleryShot &shot, const QDir &outDir) {
    std::unique_ptr<QWidget> widget(shot.build());
    const QSize hint = widget->sizeHint();
    const int width = shot.size.width() > 0 ? shot.size.width() : hint.width();
    int height = shot.size.height();
    if (height <= 0)
        height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : hint.height();
    widget->resize(width, height);
    widget->show();
    widget->activateWindow();
    QApplication::processEvents();
    if (shot.prepare) {
        shot.prepare(widget.get());
        QApplication::processEvents();
    }
    const QString path = outDir.filePath(QStringLiteral("%1_%2.png").arg(area.name(), shot.name));
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(path)) {
        QTextStream(stderr) << "drovik-gallery: could not write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

// The factor of "--scale F" as QT_SCALE_FACTOR takes it, or "1" without the option; empty when
// the option is given without a positive number.
QByteArray scaleOption(int argc, char *argv[]) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--scale") == 0) {
            bool isNumber = false;
            const double factor = QByteArray(argv[i + 1]).toDouble(&isNumber);
            return isNumber && factor > 0 ? QByteArray(argv[i + 1]) : QByteArray();
        }
    return "1";
}

} // namespace

int main(int argc, char *argv[]) {
    // Pictures come out the same on any machine, with or without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The ratio applies to the whole application, so it is set before the application exists;
    // the screen's own ratio is taken as it is, not rounded to a whole number.
    const QByteArray scale = scaleOption(argc, argv);
    if (!scale.isEmpty()) {
        qputenv("QT_SCALE_FACTOR", scale);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    }
    QApplication application(argc, argv);
    DrovikApp::applyTheme();
    // Standard output lists the pictures written; the screens' diagnostic lines go beside it.
    setDiagnosticSink([](const QString &line) { QTextStream(stderr) << line << '\n'; });
    QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--scale"))
        arguments.remove(1, 2);
    if (scale.isEmpty() || arguments.size() != 2 || arguments.at(1).startsWith(u'-')) {
        QTextStream(stderr) << "usage: drovik-gallery [--scale F] OUTDIR\n";
        return 2;
    }
    const QDir outDir(arguments.at(1));
    if (!QDir().mkpath(outDir.path())) {
        QTextStream(stderr) << "drovik-gallery: cannot create " << outDir.path() << '\n';
        return 1;
    }
    bool allWritten = true;
    for (const GalleryArea *area : GalleryArea::all())
        for (const GalleryShot &shot : area->shots())
            allWritten = render(*area, shot, outDir) && allWritten;
    return allWritten ? 0 : 1;
}
