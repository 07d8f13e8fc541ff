#pragma once
// The command buttons of the windows of this folder: the program's own owner-drawn button.
#include "mgButton.h"

using CommandButton = mgButton;

// Places a command button at a position given in twips.
CommandButton *makeCommandButton(const QString &name, const QString &caption, QWidget *parent, int left, int top,
                                 int width, int height);
