#include "shell/option_edit_boxes.h"

namespace apx {

// The edit handlers join here with the option handlers; until then Enter changes nothing.
void lf_intEditProc(IntEditParameter&) {}
void lf_stringEditProc(StringEditParameter&) {}
void lf_maxFitEditProc(FloatEditParameter&) {}
void gf_setDestination(const std::string&, LatLon) {}

} // namespace apx
