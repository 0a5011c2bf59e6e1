/*
 * Walks the livery elements of an XML document and stores the registration codes of those whose
 * title gf_liveryIndexTitle answers with a text. A code is checked for length in its stored form,
 * then decrypted, then handed to the shared store. One set of counts runs through the whole walk
 * and ends in the summary line.
 */
#include "liveries/aig_regcodes.h"

#include "core/scramble.h"
#include "core/text_helpers.h"
#include "core/xml_helpers.h"
#include "liveries/livery_index.h"
#include "liveries/regcode_services.h"

#include <exception>
#include <fmt/format.h>

namespace apx {

pugi::xml_object_range<pugi::xml_named_node_iterator> gf_aigLiveries(const pugi::xml_document& document)
{
    return document.child("AIG-regcodes").children("livery");
}

namespace {

void lf_storeAigLivery(const pugi::xml_node& livery, RegcodeCounts& counts)
{
    const std::string_view title = gf_liveryIndexTitle(livery.attribute("title").value());
    if (title.empty())
        return;
    const bool special = livery.attribute("special").as_bool();
    // The length test applies to the stored text, before decryption. An absent reg attribute reads
    // as empty text and an absent special attribute as false.
    for (const std::string& stored : gf_commaListToVector(livery.attribute("reg").value()))
        if (gf_isRegcodeLength(stored))
            gf_storeRegcode(gf_decryptRegcode(stored), title, special, counts);
}

} // namespace

void gf_readAigRegcodes(const std::filesystem::path& path)
{
    pugi::xml_document document;
    if (!gf_loadXmlFile(document, path)) {
        offlineRegcodeLines.push_back("===>  Failed to load AIG-regcodes file");
        return;
    }
    // Nothing here takes back codes stored before an exception; the error line just replaces the
    // summary.
    try {
        RegcodeCounts counts;
        for (const pugi::xml_node& livery : gf_aigLiveries(document))
            lf_storeAigLivery(livery, counts);
        offlineRegcodeLines.push_back(fmt::format("{} new regcode{} added from on-line AIG-regcodes data",
                                                  counts.added, gf_pluralS(counts.added)) +
                                      gf_regcodeCountsTail(counts));
    } catch (const std::exception& e) {
        offlineRegcodeLines.push_back(fmt::format("===>  Error in reading AIG-regcodes file, what: {}", e.what()));
    }
}

} // namespace apx
