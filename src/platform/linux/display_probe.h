#pragma once

// Whether Qt's platform plugins will find a display: a Wayland compositor's socket or an X
// server that answers, or a platform of the operator's choosing that needs neither.
namespace DisplayProbe {

bool available();

} // namespace DisplayProbe
