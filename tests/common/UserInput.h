// What a user does with the keyboard and the mouse, for the tests that drive the
// real window.
#pragma once

#include <QString>

class QWidget;

// Types `text` key by key, Chinese included, as an input method delivers it.
void typeText(QWidget *target, const QString &text);

// One wheel event over the middle of `target`; a negative delta turns the wheel
// towards the user.
void turnWheel(QWidget *target, int delta);
