/*
 * Replaces the plain codes in a database document, in place, with their scrambled form. A table of
 * comma-list attributes is worked through first, then the single-value attributes; both use one
 * walker that takes the scrambling function as a parameter. The document carries no mark of the
 * conversion, so a second run would feed the stored text to the scramblers again.
 */
#include "core/dbase_writer.h"

#include "core/scramble.h"
#include "core/text_helpers.h"

#include <fmt/format.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace apx {

namespace {

using Scrambler = std::string (*)(const std::string&);

// Scrambles item by item so that the commas stay readable as separators: "A,B" becomes
// scramble(A), a comma, scramble(B).
std::string scrambleList(const std::string& list, Scrambler scramble)
{
    std::string stored;
    for (const std::string& item : gf_commaListToVector(list)) {
        if (!stored.empty())
            stored += ',';
        stored += scramble(item);
    }
    return stored;
}

// Scrambles the attribute of every element of every section of that name.
void scrambleAttribute(pugi::xml_document& document, const char* section, const char* element,
                       const char* attribute, Scrambler scramble, bool list)
{
    for (pugi::xml_node node = document.child(section); node; node = node.next_sibling(section))
        for (pugi::xml_node item = node.child(element); item; item = item.next_sibling(element)) {
            pugi::xml_attribute value = item.attribute(attribute);
            const std::string text = value.value();
            // A missing attribute reads as "" in pugixml, so it is skipped like an empty one and
            // is not created.
            if (text.empty())
                continue;
            try {
                // The whole new value is built before it is set, so a code that raises leaves this
                // attribute as it was; attributes handled earlier stay scrambled.
                value.set_value(list ? scrambleList(text, scramble).c_str() : scramble(text).c_str());
            } catch (const std::invalid_argument& error) {
                throw std::invalid_argument(fmt::format("{} {} {}: {}", section, element, attribute, error.what()));
            }
        }
}

} // namespace

void gf_scrambleDbaseDocument(pugi::xml_document& document)
{
    struct ListSection {
        const char* section;
        const char* element;
        const char* attribute;
        Scrambler scramble;
    };
    static const ListSection lists[] = {
        {"aircrafts", "aircraft", "types", gf_encryptType},
        {"high_performance", "hpf", "types", gf_encryptType},
        {"heavy", "hvy", "types", gf_encryptType},
        {"large", "lar", "types", gf_encryptType},
        {"buzjet", "bzj", "types", gf_encryptType},
        {"rotorcraft", "rot", "types", gf_encryptType},
        {"cargo_types", "cargo_type", "types", gf_encryptType},
        {"similar_types", "similar", "types", gf_encryptType},
        {"ICAO_airlines", "ICAO", "codes", gf_encryptAirline},
        {"cargo_operators", "ICAO", "codes", gf_encryptAirline},
    };
    for (const ListSection& list : lists)
        scrambleAttribute(document, list.section, list.element, list.attribute, list.scramble, true);
    // These attributes hold one code, so the text goes to the scrambler whole, without a split at
    // commas.
    scrambleAttribute(document, "wingspans", "wingspan", "type", gf_encryptType, false);
    scrambleAttribute(document, "dbase", "db", "reg", gf_encryptRegcode, false);
    scrambleAttribute(document, "dbase", "db", "airl", gf_encryptAirline, false);
    scrambleAttribute(document, "dbase", "db", "type", gf_encryptType, false);
    scrambleAttribute(document, "dbase", "db", "opr", gf_encryptAirline, false);
}

} // namespace apx
