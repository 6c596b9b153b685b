// drovik-gallery [--scale F] [--window WxH] [--layout] OUTDIR: renders every component state and
// every screen offscreen, one PNG each.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextStream>
#include <QWidget>

#include <cstring>
#include <memory>

#include "app/drovik_app.h"
#include "core/manual_clock.h"
#include "gallery.h"
#include "layout_audit.h"
#include "services/diagnostic_output.h"

namespace {

struct Options {
    QDir outDir;
    // Beside each picture, the list of its widgets' places; a picture whose layout fails to
    // fit its widgets fails the run.
    bool auditLayout = false;
};

bool writeListing(const QString &path, const QStringList &lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream(&file) << lines.join(u'\n') << '\n';
    return true;
}

bool render(const GalleryArea &area, const GalleryShot &shot, const Options &options) {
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
    const QString base = options.outDir.filePath(area.name() + u'_' + shot.name);
    const QString path = base + QStringLiteral(".png");
    const QPixmap picture = widget->grab();
    if (picture.isNull() || !picture.save(path)) {
        QTextStream(stderr) << "drovik-gallery: could not write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    if (!options.auditLayout)
        return true;
    if (!writeListing(base + QStringLiteral(".layout"), LayoutAudit::listing(widget.get()))) {
        QTextStream(stderr) << "drovik-gallery: could not write " << base << ".layout\n";
        return false;
    }
    const QStringList faults = LayoutAudit::faults(widget.get());
    for (const QString &fault : faults)
        QTextStream(stderr) << path << ": " << fault << '\n';
    return faults.isEmpty();
}

// The factor of "--scale F" (or "--scale=F") as given, or "1" without the option; empty when it
// is not a positive number.
QByteArray scaleOption(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        QByteArray factor;
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            factor = argv[i + 1];
        else if (std::strncmp(argv[i], "--scale=", 8) == 0)
            factor = argv[i] + 8;
        else
            continue;
        bool isNumber = false;
        return factor.toDouble(&isNumber) > 0 && isNumber ? factor : QByteArray();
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
    ManualClock clock;
    clock.driveAnimations();
    setGalleryClock(clock);
    // A caret blinks on real time, which the pictures do not wait for: it stays lit.
    QApplication::setCursorFlashTime(0);
    DrovikApp::applyTheme();
    // Standard output lists the pictures written; the screens' diagnostic lines go beside it.
    setDiagnosticSink([](const QString &line) { QTextStream(stderr) << line << '\n'; });

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders every component state and screen."));
    const QCommandLineOption scaleFactor(QStringLiteral("scale"),
                                         QStringLiteral("Device pixel ratio F (default 1)."),
                                         QStringLiteral("F"));
    const QCommandLineOption window(QStringLiteral("window"),
                                    QStringLiteral("Size of the whole-window pictures "
                                                   "(default 1280x720)."),
                                    QStringLiteral("WxH"));
    const QCommandLineOption layout(
        QStringLiteral("layout"),
        QStringLiteral("Write each picture's widget places beside it; fail on widgets that do "
                       "not fit."));
    parser.addOptions({scaleFactor, window, layout});
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder of pictures."));
    const bool parsed = parser.parse(QApplication::arguments());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^([1-9]\\d*)x([1-9]\\d*)$")).match(parser.value(window));
    if (!parsed || scale.isEmpty() || parser.positionalArguments().size() != 1 ||
        (parser.isSet(window) && !size.hasMatch())) {
        QTextStream(stderr) << "usage: drovik-gallery [--scale F] [--window WxH] [--layout] "
                               "OUTDIR\n";
        return 2;
    }
    if (size.hasMatch())
        setWindowSize(QSize(size.captured(1).toInt(), size.captured(2).toInt()));
    const Options options{QDir(parser.positionalArguments().constFirst()), parser.isSet(layout)};
    if (!QDir().mkpath(options.outDir.path())) {
        QTextStream(stderr) << "drovik-gallery: cannot create " << options.outDir.path() << '\n';
        return 1;
    }
    bool allWritten = true;
    for (const GalleryArea *area : GalleryArea::all())
        for (const GalleryShot &shot : area->shots())
            allWritten = render(*area, shot, options) && allWritten;
    return allWritten ? 0 : 1;
}
