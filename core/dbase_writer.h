// The writer's side of the reference database: turns a readable database
// document (codes in plain text, same sections as the downloaded file) into the
// stored form by scrambling what the stored form keeps scrambled.
#pragma once
#include <pugixml.hpp>

namespace apx {

// Raises std::invalid_argument naming the section and the code that cannot be
// stored.
void gf_scrambleDbaseDocument(pugi::xml_document& document);

} // namespace apx
