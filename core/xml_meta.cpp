#include "core/xml_meta.h"

#include "core/log.h"
#include "core/time.h"
#include "core/version.h"

namespace apx {

StringParameter metaAuthor("author", "");
StringParameter metaDate("date", "");
StringParameter metaVersion("version", "");
StringParameter metaCopyright("copyright", "Copyright Apronix_P3D, all rights reserved");

// For author the result is /meta/info[@name='author']. The entry goes in unescaped, so it must not
// contain an apostrophe.
std::string lf_metaInfoXPath(const std::string& entry)
{
    std::string path;
    for (const char* piece : {"/", "meta", "/", "info", "[", "@", "name", "=", "'"})
        path += piece;
    return path + entry + "'" + "]";
}

bool lf_appendMetaInfo(pugi::xml_node meta, const std::string& entry, const std::string& value)
{
    pugi::xml_node info = meta.append_child("info");
    return info && info.append_attribute("name").set_value(entry.c_str()) &&
           info.append_attribute("value").set_value(value.c_str());
}

bool gf_writeMeta(pugi::xml_node node)
{
    if (node.type() != pugi::node_document && node.type() != pugi::node_element)
        return false;
    pugi::xml_node meta = node.append_child("meta");
    if (!meta)
        return false;
    return lf_appendMetaInfo(meta, metaAuthor.name, "Apronix_P3D") &&
           lf_appendMetaInfo(meta, metaVersion.name, programVersion.toString()) &&
           lf_appendMetaInfo(meta, metaDate.name, gf_utcDateText()) &&
           lf_appendMetaInfo(meta, metaCopyright.name, metaCopyright.getValue());
}

bool lf_readMetaInfo(const pugi::xml_document& document, StringParameter& entry)
{
    const pugi::xml_node info = document.select_node(lf_metaInfoXPath(entry.name).c_str()).node();
    // A missing entry clears the value left by an earlier read.
    entry.setValue(info ? info.attribute("value").as_string() : "");
    return bool(info);
}

bool gf_readMeta(const pugi::xml_document& document)
{
    // The chain stops at the first missing entry, so the parameters after it keep their earlier
    // values.
    if (lf_readMetaInfo(document, metaAuthor) && lf_readMetaInfo(document, metaDate) &&
        lf_readMetaInfo(document, metaVersion))
        return true;
    gf_logWarning("meta data incorrect?");
    return false;
}

} // namespace apx
