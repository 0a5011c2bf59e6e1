/*
 * Saves the liveries of a scan as XML text and reads them back into the shared scannedLiveries
 * list. Saving builds the liv lines as plain strings, in pieces that may be made on several
 * threads, and joins them behind a head printed by pugixml; loading parses the whole document
 * instead. Both directions must agree on the same five attributes, so a field added to the writer
 * also has to be added to the reader. Loading clears the list first and sorts it last, since the
 * index build depends on that order.
 */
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
#include <span>
#include <string>
#include <vector>

namespace apx {

std::filesystem::path gf_scannedLiveriesFile() { return outputFolder / "LiveriesScanned.xml"; }

namespace {

// Only the five attributes are filled in; other fields of the livery keep the values it was
// constructed with.
LiveryData lf_liveryOfElement(const pugi::xml_node& liv)
{
    LiveryData livery;
    livery.airline = gf_attributeAsString(liv, "airl");
    livery.type = gf_attributeAsString(liv, "type");
    livery.title = gf_attributeAsString(liv, "title");
    livery.regcode = gf_attributeAsString(liv, "atcid");
    // The writer leaves the attribute out for a livery that is not cargo, so a missing one has to
    // read as false.
    livery.cargo = gf_attributeAsBool(liv, "cargo");
    return livery;
}

// The liv lines of the records from first to end, as the save of the whole document writes
// them inside its liveries element.
std::string lf_livLines(const LiveryRecords& records, size_t first, size_t end)
{
    std::string lines;
    // Room for 128 bytes a line; longer lines only make the string grow again.
    lines.reserve((end - first) * 128);
    for (const LiveryData* livery : std::span(records).subspan(first, end - first)) {
        lines += "\t<liv ";
        gf_appendXmlAttribute(lines, "airl", livery->airline);
        lines += ' ';
        gf_appendXmlAttribute(lines, "type", livery->type);
        if (livery->cargo)
            lines += " cargo=\"true\"";
        lines += ' ';
        gf_appendXmlAttribute(lines, "title", livery->title);
        lines += ' ';
        gf_appendXmlAttribute(lines, "atcid", livery->regcode);
        lines += " />\n";
    }
    return lines;
}

constexpr size_t liveriesPerPiece = 2048;

// The liv lines of the records in order, made in pieces on up to threads threads.
std::vector<std::string> lf_livLinesInPieces(const LiveryRecords& records, int32_t threads)
{
    std::vector<std::string> pieces(gf_partCount(records.size(), liveriesPerPiece));
    // A part writes nothing but its own element of the presized vector, so the parts need no lock
    // and the pieces keep the record order whichever thread ends first.
    gf_runParts(pieces.size(), threads, [&](size_t part) {
        const size_t first = part * liveriesPerPiece;
        // The last piece may be short: with 5000 records, part 2 starts at 4096 and ends at 5000,
        // giving 904 lines.
        pieces[part] = lf_livLines(records, first, std::min(records.size(), first + liveriesPerPiece));
    });
    return pieces;
}

} // namespace

void gf_saveScannedLiveries(int32_t threads) { gf_saveScannedLiveries(gf_scannedLiveryRecords(), threads); }

void gf_saveScannedLiveries(const LiveryRecords& records, int32_t threads)
{
    // With no records, a file from an earlier scan is left as it is.
    if (records.empty())
        return;
    pugi::xml_document head;
    gf_writeMeta(head);
    const std::vector<std::string> pieces = lf_livLinesInPieces(records, threads);
    const std::string opening = "<liveries>\n";
    const std::string closing = "</liveries>\n";
    std::string text = gf_xmlText(head);
    // The full size is added up first, so the joined text is allocated once instead of growing
    // piece by piece.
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
    gf_logText(fmt::format("{} liveries in {}", records.size(), file.string()));
}

void gf_loadScannedLiveries()
{
    // Cleared before the file is looked at, so each UserErrorException below leaves the list empty
    // and not filled with earlier liveries.
    scannedLiveries.clear();
    const std::filesystem::path file = gf_scannedLiveriesFile();
    const std::string path = file.string();
    pugi::xml_document document;
    if (!gf_loadXmlFile(document, file))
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
