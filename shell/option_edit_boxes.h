// What Enter in an option edit box does, by the kind of its setting.
#pragma once
#include "core/parameter.h"

namespace apx {

void lf_intEditProc(IntEditParameter& parameter);
void lf_stringEditProc(StringEditParameter& parameter);
void lf_maxFitEditProc(FloatEditParameter& parameter);

} // namespace apx
