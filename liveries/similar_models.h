// Similar models: the types that can stand in for a type when none of its own liveries fits,
// from the reference database's groups, kept only where a livery of the stand-in is installed;
// over all airlines and per airline. Built by the livery index build; worker thread only.
#pragma once
#include "liveries/livery_index.h"

#include <string>
#include <vector>

namespace apx {

struct Aircraft;

using TypeList = std::vector<std::string>;

// type -> the other members of its groups that have a livery, in group order
extern CodeMap<TypeList> similarTypes;
// airline -> type the airline has no livery of -> its similar types the airline has
extern CodeMap<CodeMap<TypeList>> airlineSimilarTypes;

void gf_buildSimilarModelMaps();

// The similar types of a type over all airlines (shuffled when RANDOM is on). A type without
// entry of the categories Light, Buzjets and Rotorcraft gets one installed type of its
// category. The list stays valid only until the next call.
const TypeList& gf_similarModels(const std::string& type);
// The similar types of the aircraft's type that its airline has a livery of.
const TypeList& gf_similarModelsForAirline(const Aircraft& aircraft);

} // namespace apx
