#include "liveries/scanned_cache.h"

#include "core/data_folders.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/xml_helpers.h"
#include "core/xml_meta.h"
#include "liveries/scanned_liveries.h"

#include <fmt/format.h>
#include <pugixml.hpp>

namespace apx {

std::filesystem::path gf_scannedLiveriesFile() { return outputFolder / "LiveriesScanned.xml"; }

namespace {

void lf_appendLivery(pugi::xml_node liveries, const LiveryData& livery)
{
    pugi::xml_node liv = liveries.append_child("liv");
    liv.append_attribute("airl") = livery.airline.c_str();
    liv.append_attribute("type") = livery.type.c_str();
    if (livery.cargo)
        liv.append_attribute("cargo") = "true";
    liv.append_attribute("title") = livery.title.c_str();
    liv.append_attribute("atcid") = livery.regcode.c_str();
}

LiveryData lf_liveryOfElement(const pugi::xml_node& liv)
{
    LiveryData livery;
    livery.airline = gf_attributeAsString(liv, "airl");
    livery.type = gf_attributeAsString(liv, "type");
    livery.title = gf_attributeAsString(liv, "title");
    livery.regcode = gf_attributeAsString(liv, "atcid");
    livery.cargo = gf_attributeAsBool(liv, "cargo");
    return livery;
}

} // namespace

void gf_saveScannedLiveries()
{
    if (scannedLiveries.empty())
        return;
    pugi::xml_document document;
    gf_writeMeta(document);
    pugi::xml_node liveries = document.append_child("liveries");
    for (const auto& livery : scannedLiveries)
        lf_appendLivery(liveries, livery);
    const std::filesystem::path file = gf_scannedLiveriesFile();
    gf_saveXml(document, file);
    gf_logText(fmt::format("{} liveries in {}", scannedLiveries.size(), file.string()));
}

void gf_loadScannedLiveries()
{
    scannedLiveries.clear();
    const std::filesystem::path file = gf_scannedLiveriesFile();
    const std::string path = file.string();
    pugi::xml_document document;
    if (!document.load_file(file.c_str()))
        throw UserErrorException(51, fmt::format("File {} not found", path));
    try {
        gf_readMeta(document);
    } catch (const pugi::xpath_exception& e) {
        // An empty catalogue would look like a good one: every aircraft would go unmatched.
        gf_logText(e.result().description());
        throw UserErrorException(51, fmt::format("File {} not found", path));
    }
    const pugi::xml_node liveries = document.child("liveries");
    if (!liveries)
        throw UserErrorException(52, fmt::format("{} does not contain a <liveries> section", path));
    for (const pugi::xml_node& liv : liveries.children("liv"))
        scannedLiveries.push_back(lf_liveryOfElement(liv));
    if (scannedLiveries.empty())
        throw UserErrorException(533, path + " does not contain liveries");
    // The index needs the livery order; a file written by the scan already has it.
    scannedLiveries.sort();
    gf_logText(fmt::format("No scan done, {} liveries read from {}", scannedLiveries.size(), path));
}

} // namespace apx
