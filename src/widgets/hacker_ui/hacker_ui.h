#pragma once

// The terminal visual kit.
#include "widgets/hacker_ui/bracket_container.h"
#include "widgets/hacker_ui/grid_background.h"
#include "widgets/hacker_ui/hacker_button.h"
#include "widgets/hacker_ui/hacker_input.h"
#include "widgets/hacker_ui/icons.h"
#include "widgets/hacker_ui/plain_label.h"
#include "widgets/hacker_ui/sidebar_category.h"
#include "widgets/hacker_ui/sidebar_item.h"
#include "widgets/hacker_ui/window_control_buttons.h"
