#pragma once
// A control's colour as the forms set it: silver, or the normal base colour.

#include "components/component.h"

class QWidget;

void ApplyColor(QWidget* widget, TColor color);
