#pragma once

#include "kit/plain_label.h"

// The caption above a group of menu entries: dark green at 50%, size 9, bold, letter spacing 2,
// padding 20 left and 20 above, 5 below. Not interactive.
class SidebarCategory : public PlainLabel {
    Q_OBJECT
public:
    explicit SidebarCategory(const QString &title, QWidget *parent = nullptr);
};
