// Lines stay sharp at every scale factor. Rendered at device pixel ratios 1, 1.25, 1.5 and 2,
// a short cut across each known line of a component meets the colour beside the line, the
// line's own colour over round(width × ratio) device pixels, and the colour on the other side:
// three runs, never a paler row in between, which is how a line between device pixels shows.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "auth/qr_code_view.h"
#include "console/avatar_box.h"
#include "console/hold_to_sign_button.h"
#include "kit/grid_background.h"
#include "kit/hacker_ui.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "qr_reader.h"

namespace {

// An odd offset: at fractional ratios the component starts between device pixels.
constexpr int offset = 15;

// A window of the screen's black with the component at (offset, offset).
struct Stage {
    QWidget window;
    QWidget *component;

    Stage(QWidget *shown, QSize componentSize, const QColor &background = Theme::screenBlack)
        : component(shown) {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(offset, offset, offset, offset);
        column->addWidget(component);
        column->addStretch(1);
        if (componentSize.isValid())
            component->setFixedSize(componentSize);
        window.resize(componentSize.isValid() ? componentSize.width() + 2 * offset : 500, 400);
        window.show();
        window.activateWindow();
    }

    // A point of the component, in the window.
    QPointF at(qreal x, qreal y) const {
        return component->mapTo(&window, QPoint()) + QPointF(x, y);
    }
};

QImage renderAt(QWidget &window, qreal ratio) {
    QImage image((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    window.render(&image);
    return image;
}

bool alike(QRgb a, QRgb b) {
    // Generous enough for a faint fill under half of a translucent outline; a line's paler row
    // differs from it by a third of the colour or more.
    constexpr int tolerance = 8;
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A cut from `from` to `to` (window coordinates, level or upright) across one line `width` wide.
struct Cut {
    QPointF from;
    QPointF to;
    qreal width;
};

// The lengths of the runs of alike colour along a cut, in device pixels.
QList<int> runsAlong(const QImage &image, const Cut &cut, qreal ratio) {
    const QPoint from(int(std::lround(cut.from.x() * ratio)),
                      int(std::lround(cut.from.y() * ratio)));
    const QPoint to(int(std::lround(cut.to.x() * ratio)), int(std::lround(cut.to.y() * ratio)));
    const QPoint step(from.x() == to.x() ? 0 : 1, from.x() == to.x() ? 1 : 0);
    QList<int> runs;
    QRgb first = 0;
    for (QPoint p = from; p != to + step; p += step) {
        const QRgb pixel = image.pixel(p);
        if (runs.isEmpty() || !alike(pixel, first)) {
            runs.append(0);
            first = pixel;
        }
        ++runs.last();
    }
    return runs;
}

// Cuts across each of the four sides of a rectangle of the component, `reach` beyond and
// `depth` inside it, at `along` from the top-left corner.
QList<Cut> sides(const Stage &stage, QSizeF size, qreal width, qreal along, qreal reach = 5,
                 qreal depth = 6) {
    const qreal right = size.width(), bottom = size.height();
    return {
        {stage.at(-reach, along), stage.at(depth, along), width},
        {stage.at(right - depth, along), stage.at(right + reach, along), width},
        {stage.at(along, -reach), stage.at(along, depth), width},
        {stage.at(along, bottom - depth), stage.at(along, bottom + reach), width},
    };
}

struct Picture {
    std::unique_ptr<Stage> stage;
    QList<Cut> cuts;
};

using PictureMaker = std::function<Picture()>;

Picture grid() {
    Picture picture{std::make_unique<Stage>(new GridBackground(1.0), QSize(400, 300)), {}};
    for (int x = GridBackground::pitch; x < 400; x += GridBackground::pitch)
        picture.cuts.append({picture.stage->at(x - 6, 15), picture.stage->at(x + 6, 15), 1});
    for (int y = GridBackground::pitch; y < 300; y += GridBackground::pitch)
        picture.cuts.append({picture.stage->at(15, y - 6), picture.stage->at(15, y + 6), 1});
    return picture;
}

Picture bracket() {
    auto *container = new BracketContainer(nullptr, 400, Theme::cyan);
    Picture picture{std::make_unique<Stage>(container, QSize()), {}};
    QApplication::processEvents();
    const int stroke = BracketContainer::strokeWidth;
    picture.cuts = sides(*picture.stage, container->size(), stroke, 12);
    // The far ends of the marks.
    const QSizeF size = container->size();
    const QList<Cut> farEnds = sides(*picture.stage, size, stroke, size.height() - 12);
    picture.cuts.append(farEnds.at(1));
    picture.cuts.append(sides(*picture.stage, size, stroke, size.width() - 12).at(3));
    return picture;
}

Picture button() {
    auto *button = new HackerButton(QStringLiteral("[ ВОЙТИ ]"), Theme::cyan);
    Picture picture{std::make_unique<Stage>(button, QSize()), {}};
    QApplication::processEvents();
    picture.cuts = sides(*picture.stage, button->size(), 1, 5);
    return picture;
}

Picture input(bool focused) {
    auto *field = new HackerInput(QStringLiteral("> IDENTIFIER:"), Theme::terminalGreen);
    field->setText(QStringLiteral("operator_7"));
    Picture picture{std::make_unique<Stage>(field, QSize()), {}};
    if (!QTest::qWaitForWindowActive(&picture.stage->window))
        return picture;
    if (focused)
        field->lineEdit()->setFocus();
    else
        picture.stage->window.setFocus();
    QApplication::processEvents();
    auto *frame = field->lineEdit()->parentWidget();
    const QPoint origin = frame->mapTo(field, QPoint());
    // The cuts keep to the frame's padding, clear of the text and of the rounded corners.
    for (Cut cut : sides(*picture.stage, frame->size(), focused ? 1.5 : 1, 10, 5, 8)) {
        cut.from += origin;
        cut.to += origin;
        picture.cuts.append(cut);
    }
    return picture;
}

Picture holdButton() {
    auto *hold = new HoldToSignButton;
    Picture picture{std::make_unique<Stage>(hold, QSize()), {}};
    QApplication::processEvents();
    // Short of the focus mark inside the border.
    picture.cuts = sides(*picture.stage, hold->size(), HoldToSignButton::borderWidth, 5, 5, 4);
    return picture;
}

Picture avatar() {
    // Without a picture there is nothing to fetch, from the service or elsewhere.
    auto *box = new AvatarBox(std::nullopt, QUrl());
    Picture picture{std::make_unique<Stage>(box, QSize()), {}};
    QApplication::processEvents();
    picture.cuts = sides(*picture.stage, box->size(), 1, 5);
    return picture;
}

QString describe(const QList<int> &runs) {
    QStringList lengths;
    for (int run : runs)
        lengths.append(QString::number(run));
    return lengths.join(u' ');
}

const QList<qreal> ratios{1, 1.25, 1.5, 2};

} // namespace

class TestSharpLines : public QObject {
    Q_OBJECT

private slots:
    void everyLineCoversWholeDevicePixels_data() {
        QTest::addColumn<PictureMaker>("make");
        QTest::addColumn<qreal>("ratio");
        const QList<QPair<const char *, PictureMaker>> pictures{
            {"grid", grid},
            {"bracket", bracket},
            {"button", button},
            {"input", [] { return input(false); }},
            {"focused input", [] { return input(true); }},
            {"hold button", holdButton},
            {"avatar", avatar},
        };
        for (const auto &[name, make] : pictures)
            for (qreal ratio : ratios)
                QTest::addRow("%s at %g", name, ratio) << make << ratio;
    }
    void everyLineCoversWholeDevicePixels() {
        QFETCH(PictureMaker, make);
        QFETCH(qreal, ratio);
        const Picture picture = make();
        QVERIFY(!picture.cuts.isEmpty());
        const QImage image = renderAt(picture.stage->window, ratio);
        for (const Cut &cut : picture.cuts) {
            const QList<int> runs = runsAlong(image, cut, ratio);
            const int thickness = std::max(1, int(std::lround(cut.width * ratio)));
            const QString where = QStringLiteral("cut from (%1, %2) to (%3, %4): runs %5")
                                      .arg(cut.from.x())
                                      .arg(cut.from.y())
                                      .arg(cut.to.x())
                                      .arg(cut.to.y())
                                      .arg(describe(runs));
            QVERIFY2(runs.size() == 3, qPrintable(where));
            QVERIFY2(runs.at(1) == thickness, qPrintable(where));
        }
    }

    // An icon at ratio 2 is its glyph drawn at twice the pixels, not the ratio-1 picture blown
    // up: it differs from the ratio-1 picture enlarged either way in many of its pixels.
    void iconsAreDrawnAtTheRatio() {
        auto *icon = new QLabel(Icons::text(Icons::oneTimeCode));
        icon->setFont(Icons::font(24));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::cyan.name()));
        Stage stage(icon, QSize(24, 24));
        const QImage sharp = renderAt(stage.window, 2);
        const QImage single = renderAt(stage.window, 1);
        int painted = 0;
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x)
                painted += !alike(sharp.pixel(x, y), Theme::screenBlack.rgb());
        QVERIFY(painted > 100);
        for (const Qt::TransformationMode mode :
             {Qt::FastTransformation, Qt::SmoothTransformation}) {
            const QImage enlarged = single.scaled(sharp.size(), Qt::IgnoreAspectRatio, mode);
            int differing = 0;
            for (int y = 0; y < sharp.height(); ++y)
                for (int x = 0; x < sharp.width(); ++x)
                    differing += !alike(sharp.pixel(x, y), enlarged.pixel(x, y));
            QVERIFY2(differing > painted / 10, qPrintable(QString::number(differing)));
        }
    }

    // Each module is a whole number of device pixels, as near alike as whole pixels allow: the
    // symbol is black and white only, the timing pattern's modules differ by one device pixel at
    // most, and a reader decodes it at every ratio.
    void qrCodeReadsAtEveryRatio_data() {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : ratios)
            QTest::addRow("%g", ratio) << ratio;
    }
    void qrCodeReadsAtEveryRatio() {
        QFETCH(qreal, ratio);
        const QString link = QStringLiteral(
            "otpauth://totp/Drovik%20OS:neo?secret=JBSWY3DPEHPK3PXP&issuer=Drovik%20OS");
        auto *view = new QrCodeView;
        view->setText(link);
        Stage stage(view, QSize(QrCodeView::side, QrCodeView::side), Qt::white);
        const QImage image = renderAt(stage.window, ratio);
        const QRectF area(stage.at(0, 0) * ratio, QSizeF(view->size()) * ratio);
        int grey = 0;
        for (int y = int(area.top()) + 1; y < int(area.bottom()); ++y)
            for (int x = int(area.left()) + 1; x < int(area.right()); ++x) {
                const QRgb pixel = image.pixel(x, y);
                grey += pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255);
            }
        QCOMPARE(grey, 0);
        QCOMPARE(readQrCodes(image), QStringList{link});

        // Row 6 alternates dark and light modules from the 8th to the 8th last.
        const int count = view->moduleCount();
        const qreal module = (QrCodeView::side - 2 * QrCodeView::quietMargin) / qreal(count);
        const auto centre = [&](int index) {
            return QrCodeView::quietMargin + (index + 0.5) * module;
        };
        const Cut timing{stage.at(centre(8), centre(6)), stage.at(centre(count - 9), centre(6)), 1};
        QList<int> runs = runsAlong(image, timing, ratio);
        QCOMPARE(runs.size(), count - 16);
        runs = runs.mid(1, runs.size() - 2); // the first and last are cut at their centres
        const auto [shortest, longest] = std::minmax_element(runs.begin(), runs.end());
        QVERIFY2(*longest - *shortest <= 1, qPrintable(describe(runs)));
    }
};

QTEST_MAIN(TestSharpLines)
#include "tst_sharp_lines.moc"
