// The six lists through which parameters.xml is read and written, in the file's order.
#pragma once
#include "core/parameter.h"

#include <vector>

namespace apx {

struct ParameterRegistry {
    // Fills the lists with the settings of the catalogue.
    ParameterRegistry();

    std::vector<BoolParameter*> booleans;
    std::vector<CheckBoxParameter*> checkBoxes;
    std::vector<IntParameter*> integers;
    std::vector<IntEditParameter*> intEdits;
    std::vector<StringParameter*> texts;
    std::vector<StringEditParameter*> textEdits;
};

} // namespace apx
