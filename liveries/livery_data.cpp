/*
 * Builds livery records, with an optional claim on the title, and defines their order for sorting
 * and their equality.
 */
#include "liveries/livery_data.h"

#include "liveries/scan_reports.h"

#include <tuple>

namespace apx {

LiveryData::LiveryData(int32_t folder, std::string airlineCode, std::string typeCode, bool isCargo, std::string liveryTitle,
                       std::string registration, bool titleTest)
{
    // The claim comes before the title is moved; a refused one leaves every field at its default.
    if (titleTest && !scannedTitles.insert(liveryTitle))
        return;
    airline = std::move(airlineCode);
    type = std::move(typeCode);
    title = std::move(liveryTitle);
    regcode = std::move(registration);
    folderNumber = folder;
    cargo = isCargo;
}

bool operator<(const LiveryData& a, const LiveryData& b)
{
    // Records that differ only in cargo are equivalent here, though unequal under ==.
    return std::tie(a.airline, a.type, a.regcode, a.title) < std::tie(b.airline, b.type, b.regcode, b.title);
}

bool operator==(const LiveryData& a, const LiveryData& b)
{
    return std::tie(a.airline, a.type, a.title, a.regcode, a.cargo) ==
           std::tie(b.airline, b.type, b.title, b.regcode, b.cargo);
}

} // namespace apx
