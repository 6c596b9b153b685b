/*
 * Reports where a window's shown widgets stand and which of them are cut off, squeezed or
 * overlapping. Both entry points walk the list from shownWidgets(). For faults(), a widget is
 * tested against the area that shows it, against the size it needs and the siblings before it when
 * a layout places it, and, for a label, against its text. The geometry is read as it stands, so
 * the window has to be laid out beforehand.
 */
#include "layout_audit.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <functional>

namespace {

QString nameOf(const QWidget *widget) {
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? className : className + u'#' + widget->objectName();
}

// The path leaves out the window itself: a QLabel named title in a plain QWidget gives
// QWidget/QLabel#title.
QString pathOf(const QWidget *widget, const QWidget *window) {
    QStringList names;
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget())
        names.prepend(nameOf(w));
    return names.join(u'/');
}

QString describe(const QRect &rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QRect inWindow(const QWidget *widget, const QWidget *window) {
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// The shown widgets under `window`, in tree order.
QList<const QWidget *> shownWidgets(const QWidget *window) {
    QList<const QWidget *> shown;
    const std::function<void(const QWidget *)> visit = [&](const QWidget *parent) {
        for (const QObject *child : parent->children()) {
            const auto *widget = qobject_cast<const QWidget *>(child);
            // A skipped child takes its whole subtree along. isVisibleTo() asks whether the child
            // would show if the window did, so the window itself may still be hidden.
            if (!widget || widget->isWindow() || !widget->isVisibleTo(window))
                continue;
            shown.append(widget);
            visit(widget);
        }
    };
    visit(window);
    return shown;
}

bool managesWidget(const QLayout *layout, const QWidget *widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        // Widgets in a nested layout are still children of the widget that owns the outermost one,
        // hence the search inward.
        if (item->layout() && managesWidget(item->layout(), widget))
            return true;
    }
    return false;
}

bool isLaidOut(const QWidget *widget) {
    const QWidget *parent = widget->parentWidget();
    return parent && parent->layout() && managesWidget(parent->layout(), widget);
}

// The viewport of the nearest scroll area that scrolls `widget`, if one does.
const QWidget *scrollingViewport(const QWidget *widget, const QWidget *window) {
    // A viewport is a direct child of its scroll area, so each step compares an ancestor with its
    // own parent's viewport.
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget()))
            if (w == area->viewport())
                return w;
    return nullptr;
}

// Whether the label's text needs more room than the label gives it.
bool textIsCut(const QLabel *label) {
    // Measuring rich text this way would count its tags as text.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
        return false;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    // The height of 1 << 20 is far more than a label needs, so wrapped text is measured at the
    // label's width and its full height.
    const QSize needed =
        metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text()).size();
    return needed.width() > room.width() || needed.height() > room.height();
}

} // namespace

namespace LayoutAudit {

QStringList listing(const QWidget *window) {
    QStringList lines;
    for (const QWidget *widget : shownWidgets(window))
        lines.append(pathOf(widget, window) + u' ' + describe(inWindow(widget, window)));
    return lines;
}

QStringList faults(const QWidget *window) {
    QStringList found;
    const QList<const QWidget *> shown = shownWidgets(window);
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const QWidget *widget = shown.at(index);
        const QString path = pathOf(widget, window);
        const QRect rect = inWindow(widget, window);
        if (const QWidget *viewport = scrollingViewport(widget, window)) {
            // Content taller than the view can be scrolled to, so only the left and right edges
            // count here.
            const QRect view = inWindow(viewport, window);
            if (rect.left() < view.left() || rect.right() > view.right())
                found.append(path + QStringLiteral(" is wider than its scroll area shows"));
        } else if (!window->rect().contains(rect)) {
            found.append(path + QStringLiteral(" reaches outside the window: ") + describe(rect));
        }
        if (isLaidOut(widget)) {
            const QSize least = widget->minimumSizeHint();
            // An explicit minimum width overrides the hint, so it exempts the widget. Otherwise a
            // hint of 120 against a width of 100 is a fault.
            if (least.isValid() && widget->minimumWidth() == 0 && widget->width() < least.width())
                found.append(path + QStringLiteral(" is narrower than it needs"));
            // A widget with a layout may hold a scroll area, whose content it need not fit.
            if (!widget->layout() && widget->hasHeightForWidth() &&
                widget->heightForWidth(widget->width()) > 0 &&
                widget->height() < widget->heightForWidth(widget->width()))
                found.append(path + QStringLiteral(" is lower than its width needs"));
            // Looking only at earlier widgets reports an overlapping pair once, under the later
            // one. The parent must match because geometry() is relative to it.
            for (const QWidget *sibling : shown.first(index))
                if (sibling->parentWidget() == widget->parentWidget() && isLaidOut(sibling) &&
                    sibling->geometry().intersects(widget->geometry()))
                    found.append(path + QStringLiteral(" lies over ") + nameOf(sibling));
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && textIsCut(label))
            found.append(path + QStringLiteral(" cuts its text \"") + label->text() + u'"');
    }
    return found;
}

} // namespace LayoutAudit
