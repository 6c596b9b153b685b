#pragma once

#include <QVBoxLayout>
#include <QWidget>

// A shown window of a fixed width with one component at its top, as a screen's column holds
// it. It stands away from the pointer, whose hover ink would otherwise show in pictures.
struct TestColumn {
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);

    // Takes ownership of the component.
    TestColumn(int width, QWidget *component) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(component);
        layout->addStretch(1);
        window.setFixedWidth(width);
        window.resize(width, 400);
        window.move(1000, 600);
        window.show();
        window.activateWindow();
    }
};
