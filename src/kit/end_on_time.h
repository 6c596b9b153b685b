#pragma once

class QAbstractAnimation;

// Ends the running animation once its duration has passed on the steady clock, counted from now.
// Qt's animation driver moves an animation on in steps of about 16 ms and ends it at the first
// step past its duration, up to a step late. An animation stopped or ended meanwhile is left as
// it is.
void endOnTime(QAbstractAnimation *animation);
