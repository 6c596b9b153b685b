#pragma once

class QAbstractAnimation;
class QWidget;

// Keeps an endless animation running exactly while the widget is shown: it starts when the
// widget is shown and stops when it is hidden, also when its window is.
void runWhileShown(QAbstractAnimation *animation, QWidget *widget);
