#include "liveries/scanned_cache.h"

#include "core/data_folders.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/work_parts.h"
#include "core/xml_helpers.h"
#include "core/xml_meta.h"
#include "liveries/scanned_liveries.h"

#include <algorithm>
#include <fmt/format.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace apx {

std::filesystem::path gf_scannedLiveriesFile() { return outputFolder / "LiveriesScanned.xml"; }

namespace {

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

// The liv lines of count records from first on, as the save of the whole document writes them
// inside its liveries element.
std::string lf_livLines(std::list<LiveryData>::const_iterator first, size_t count)
{
    std::string lines;
    lines.reserve(count * 128);
    for (size_t i = 0; i < count; ++i, ++first) {
        lines += "\t<liv ";
        gf_appendXmlAttribute(lines, "airl", first->airline);
        lines += ' ';
        gf_appendXmlAttribute(lines, "type", first->type);
        if (first->cargo)
            lines += " cargo=\"true\"";
        lines += ' ';
        gf_appendXmlAttribute(lines, "title", first->title);
        lines += ' ';
        gf_appendXmlAttribute(lines, "atcid", first->regcode);
        lines += " />\n";
    }
    return lines;
}

constexpr size_t liveriesPerPiece = 2048;

// The liv lines of scannedLiveries in list order, made in pieces on up to threads threads.
std::vector<std::string> lf_livLinesInPieces(int32_t threads)
{
    std::vector<std::string> pieces(gf_partCount(scannedLiveries.size(), liveriesPerPiece));
    gf_runListParts(scannedLiveries, liveriesPerPiece, threads,
                    [&](size_t part, auto first, size_t count) { pieces[part] = lf_livLines(first, count); });
    return pieces;
}

} // namespace

void gf_saveScannedLiveries(int32_t threads)
{
    if (scannedLiveries.empty())
        return;
    pugi::xml_document head;
    gf_writeMeta(head);
    const std::vector<std::string> pieces = lf_livLinesInPieces(threads);
    const std::string opening = "<liveries>\n";
    const std::string closing = "</liveries>\n";
    std::string text = gf_xmlText(head);
    size_t size = text.size() + opening.size() + closing.size();
    for (const std::string& lines : pieces)
        size += lines.size();
    text.reserve(size);
    text += opening;
    for (const std::string& lines : pieces)
        text += lines;
    text += closing;
    const std::filesystem::path file = gf_scannedLiveriesFile();
    gf_saveXmlText(text, file);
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
