/*
 * Reads attributes and files with pugixml and writes XML texts back whole through gf_replaceFile.
 * Of the saving functions, gf_writeXmlFile adds no log line of its own, while gf_saveXml and
 * gf_saveXmlText log success or failure. Loading first checks the kind of path, so a folder or
 * device gives an I/O error result instead of being read. Missing attributes read as empty, zero
 * or false.
 */
#include "core/xml_helpers.h"

#include "core/errors.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/text_helpers.h"

#include <charconv>
#include <fmt/format.h>
#include <sstream>

namespace fs = std::filesystem;

namespace apx {

std::string gf_attributeAsString(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_string();
}

double gf_attributeAsDouble(const pugi::xml_node& node, const std::string& name)
{
    std::string_view text = node.attribute(name.c_str()).as_string();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand: " +3.5" gives 3.5. A missing, unreadable or out-of-range number gives 0.
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        return 0;
    return number;
}

bool gf_attributeAsBool(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_bool();
}

bool gf_mayLoadXmlFrom(const fs::path& path)
{
    std::error_code error; // a name too long for the system is no file either
    const fs::file_status status = fs::status(path, error);
    // The type is tested before the error, since a missing file can set the error as well. A
    // missing file passes, so that load_file itself reports it.
    return status.type() == fs::file_type::not_found || (!error && fs::is_regular_file(status));
}

pugi::xml_parse_result gf_loadXmlFile(pugi::xml_document& document, const fs::path& path)
{
    if (gf_mayLoadXmlFrom(path))
        return document.load_file(path.c_str());
    pugi::xml_parse_result refused;
    refused.status = pugi::status_io_error;
    return refused;
}

bool gf_writeXmlFile(const pugi::xml_document& document, const fs::path& path)
{
    return gf_replaceFile(gf_xmlText(document), path);
}

std::string gf_xmlText(const pugi::xml_document& document)
{
    std::ostringstream text;
    document.save(text);
    return std::move(text).str();
}

namespace {

bool lf_isEscapedInAttribute(unsigned char byte) { return byte < 32 || byte == '&' || byte == '<' || byte == '"'; }

void lf_appendEscape(std::string& text, unsigned char byte)
{
    switch (byte) {
    case '&':
        text += "&amp;";
        break;
    case '<':
        text += "&lt;";
        break;
    case '"':
        text += "&quot;";
        break;
    default:
        text += "&#";
        // Only bytes below 32 get here, so two digits are enough: 10 is written as "10" and 9 as
        // "09".
        text += static_cast<char>('0' + byte / 10);
        text += static_cast<char>('0' + byte % 10);
        text += ';';
    }
}

} // namespace

void gf_appendXmlAttribute(std::string& text, std::string_view name, const std::string& value)
{
    text += name;
    text += "=\"";
    const char* run = value.c_str();
    for (const char* c = run;; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte != 0 && !lf_isEscapedInAttribute(byte))
            continue;
        // Appends the plain bytes since the last escape in one go. The closing zero byte flushes
        // the last run and ends the loop, so a zero byte inside the value cuts it off there.
        text.append(run, c);
        if (byte == 0)
            break;
        lf_appendEscape(text, byte);
        run = c + 1;
    }
    text += '"';
}

bool gf_saveXml(const pugi::xml_document& document, const fs::path& path)
{
    return gf_saveXmlText(gf_xmlText(document), path);
}

bool gf_saveXmlText(const std::string& text, const fs::path& path)
{
    if (gf_replaceFile(text, path)) {
        gf_logText(fmt::format("\"{}\" saved", path.string()));
        return true;
    }
    gf_logText(fmt::format("could not save to \"{}\"", path.string()));
    return false;
}

// Items are added to what the set already holds, and duplicates fall together: "A, B" and "B" add
// A and B. The error depends on the whole set, so one filled before the call never raises it.
void gf_readXmlSection(const pugi::xml_document& document, const std::string& section, std::set<std::string>& set,
                       const std::string& element, const std::string& attribute)
{
    const pugi::xml_node top = document.child(section.c_str());
    for (pugi::xml_node node = top.child(element.c_str()); node; node = node.next_sibling(element.c_str()))
        for (std::string& item : gf_commaListToVector(gf_attributeAsString(node, attribute)))
            set.insert(std::move(item));
    if (set.empty())
        throw UserErrorException(61, fmt::format("In an xml file section {} {} {} is empty ", section, element,
                                                 attribute));
}

} // namespace apx
