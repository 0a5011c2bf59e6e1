/*
 * Works out which types can stand in for an aircraft type, in general and within one airline.
 * gf_buildSimilarModelMaps fills both maps from the database groups and the livery index, so the
 * index has to be ready before it runs. The look-ups shuffle the stored list in place and return a
 * reference to it; as they change shared data, they must not run on several threads at once.
 */
#include "liveries/similar_models.h"

#include "core/dbase_lookups.h"
#include "core/log.h"
#include "core/random.h"
#include "core/text_helpers.h"
#include "traffic/aircraft.h"

#include <algorithm>
#include <fmt/format.h>

namespace apx {

CodeMap<TypeList> similarTypes;
CodeMap<CodeMap<TypeList>> airlineSimilarTypes;

namespace {

// Returned by reference when nothing is found, so it has to outlive the call.
const TypeList noTypes;
// Overwritten by the next gf_similarModels call that falls back on the category, which also
// changes what an earlier reference shows.
TypeList pickedType;

// "m,x,y" for every member m of every group with the other members that have a livery.
std::vector<std::string> lf_similarTypeTexts()
{
    std::vector<std::string> texts;
    for (const auto& group : dbase.dbSimilarTypeGroups) {
        for (size_t member = 0; member < group.size(); ++member) {
            std::string text = group[member];
            for (size_t other = 0; other < group.size(); ++other)
                if (other != member && gf_liveryIndexHasType(group[other]))
                    text += "," + group[other];
            // Without a comma no other member has a livery. In a group A, B, C where only B has
            // one, A gives "A,B" and C gives "C,B", while B is dropped.
            if (text.find(',') != std::string::npos)
                texts.push_back(std::move(text));
        }
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

CodeMap<TypeList> lf_airlineSimilarTypes(const std::string& airline)
{
    CodeMap<TypeList> map;
    for (const auto& [type, similar] : similarTypes) {
        // A type the airline has itself gets no entry, so gf_similarModelsForAirline returns an
        // empty list for it.
        if (gf_liveryIndexHasAirlineType(airline, type))
            continue;
        TypeList owned;
        for (const std::string& code : similar)
            if (gf_liveryIndexHasAirlineType(airline, code))
                owned.push_back(code);
        if (!owned.empty())
            map.try_emplace(type, std::move(owned));
    }
    return map;
}

} // namespace

void gf_buildSimilarModelMaps()
{
    similarTypes.clear();
    airlineSimilarTypes.clear();
    for (const std::string& text : lf_similarTypeTexts()) {
        std::vector<std::string> items = gf_commaListToVector(text);
        std::string key = std::move(items.front());
        items.erase(items.begin());
        // The first text of a type wins: from "A,B" and "A,C", out of two groups, A keeps only B.
        similarTypes.try_emplace(std::move(key), std::move(items));
    }
    // Without similar types no airline has any: the walk over every airline is spared.
    if (!similarTypes.empty())
        for (const std::string& airline : gf_liveryIndexAirlineCodes()) {
            CodeMap<TypeList> map = lf_airlineSimilarTypes(airline);
            if (!map.empty())
                airlineSimilarTypes.try_emplace(airline, std::move(map));
        }
    gf_logText(fmt::format("{} similar model definitions", similarTypes.size()));
}

const TypeList& gf_similarModels(const std::string& type)
{
    if (const auto found = similarTypes.find(type); found != similarTypes.end()) {
        gf_shuffleStrings(found->second);
        return found->second;
    }
    const std::vector<std::string>* candidates = gf_categoryTypeList(gf_categoryOfType(type));
    if (!candidates || candidates->empty())
        return noTypes;
    // With no similar type known, one random type of the same category is given; the test above
    // keeps the index from being drawn from an empty list.
    pickedType.assign(1, (*candidates)[gf_randomIndex(static_cast<int64_t>(candidates->size()))]);
    return pickedType;
}

const TypeList& gf_similarModelsForAirline(const Aircraft& aircraft)
{
    const auto airline = airlineSimilarTypes.find(aircraft.airline);
    if (airline == airlineSimilarTypes.end())
        return noTypes;
    const auto types = airline->second.find(aircraft.type);
    if (types == airline->second.end())
        return noTypes;
    gf_shuffleStrings(types->second);
    return types->second;
}

} // namespace apx
