/*
 * Loads three groups of corrections from one XML file and checks each entry against the known
 * types or airlines before keeping it. A refused or repeated entry is logged and skipped, while a
 * file that cannot be loaded ends the reading with an exception.
 */
#include "liveries/code_fixes.h"

#include "core/data_folders.h"
#include "core/dbase_lookups.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/xml_helpers.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace apx {

std::unordered_map<std::string, std::string> modelFixes;
std::set<std::string> pvtFixCodes;
std::set<std::string> govFixCodes;

namespace {

void readModelFixes(const pugi::xml_node& fixes)
{
    for (const auto& fix : fixes.children("fix")) {
        const std::string wrong = fix.attribute("wrong").as_string();
        const std::string correct = fix.attribute("correct").as_string();
        // Because of this check, a fix found in modelFixes can be used as a model code without
        // testing it again.
        if (!gf_isKnownType(correct)) {
            gf_logWarning(fmt::format("wrong fix {}->{}, the latter is not a valid model", wrong, correct));
            continue;
        }
        // emplace leaves an existing entry alone, so the first fix for a wrong code wins.
        if (!modelFixes.emplace(wrong, correct).second)
            gf_logWarning(fmt::format("wrong part of fix: {}, already exists, skipped", wrong));
    }
}

void readAirlineFixes(const pugi::xml_node& fixes, std::set<std::string>& codes, const char* kind)
{
    for (const auto& fix : fixes.children("fix")) {
        const std::string wrong = fix.attribute("wrong").as_string();
        if (gf_isKnownAirline(wrong)) {
            gf_logWarning(fmt::format("{} fix {} is an ICAO airline code? ", kind, wrong));
            continue;
        }
        if (!codes.insert(wrong).second)
            gf_logWarning(fmt::format("wrong: {}, already exists, skipped", wrong));
    }
}

} // namespace

void gf_readFixes()
{
    const fs::path fixesFilePath = input / "fixes.xml";
    pugi::xml_document document;
    if (!gf_loadXmlFile(document, fixesFilePath))
        throw UserErrorException(3, fixesFilePath.string() + " (or sections of it) not found?");
    // An absent element gives a null node without children, so its loop simply does not run and
    // that group gains nothing.
    readModelFixes(document.child("fixes"));
    readAirlineFixes(document.child("PVT_fixes"), pvtFixCodes, "PVT");
    readAirlineFixes(document.child("GOV_fixes"), govFixCodes, "GOV");
    gf_logText(fmt::format("\"{}\" read", fixesFilePath.string()));
}

} // namespace apx
