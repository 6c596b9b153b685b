#pragma once

// The terminal visual kit.
#include "kit/bracket_container.h"
#include "kit/grid_background.h"
#include "kit/hacker_button.h"
#include "kit/hacker_input.h"
#include "kit/icons.h"
#include "kit/plain_label.h"
#include "kit/sidebar_category.h"
#include "kit/sidebar_item.h"
#include "kit/window_control_buttons.h"
