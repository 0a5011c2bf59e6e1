// dbase SOURCE.xml OUTPUT.{xml,zip}
// Reads a readable reference database (codes in plain text), scrambles what the
// stored form keeps scrambled and writes it as XML, or as a zip archive holding
// the XML as its one entry (the form the download server offers).
#include "core/dbase_writer.h"

#include <cstdio>
#include <fmt/format.h>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the ending. The comparison respects case, so "OUT.ZIP" does not match ".zip".
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Creates or replaces the archive at path with a single entry. Each failure path releases the
// archive handle before it throws.
void writeZip(const std::string& path, const std::string& entryName, const std::string& content)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error(fmt::format("cannot create {} (libzip error {})", path, error));
    // The last argument, 0, leaves the buffer owned by the caller. libzip reads it only during
    // zip_close, so content has to stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, entryName.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it still has
        // to be freed here.
        if (source)
            zip_source_free(source);
        // The message is copied first, since the text belongs to the archive that zip_discard
        // destroys.
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(fmt::format("cannot add {} to {}: {}", entryName, path, message));
    }
    // The archive is written to disk here, so errors such as a full disk show up at this call. A
    // failed close leaves the handle open, hence the discard.
    if (zip_close(archive) < 0) {
        const std::string message = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(fmt::format("cannot write {}: {}", path, message));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: dbase SOURCE.xml OUTPUT.xml|OUTPUT.zip\n", stderr);
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outputPath = argv[2];
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result loaded = document.load_file(sourcePath.c_str());
        if (!loaded)
            throw std::runtime_error(
                fmt::format("{}: {} at offset {}", sourcePath, loaded.description(), loaded.offset));
        apx::gf_scrambleDbaseDocument(document);
        // The ending of the output path alone chooses the form. In an archive the entry is named
        // dbase.xml whatever the archive is called.
        if (endsWith(outputPath, ".zip")) {
            std::ostringstream text;
            document.save(text);
            writeZip(outputPath, "dbase.xml", text.str());
        } else if (!document.save_file(outputPath.c_str())) {
            throw std::runtime_error(fmt::format("cannot write {}", outputPath));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbase: %s\n", error.what());
        return 1;
    }
    return 0;
}
