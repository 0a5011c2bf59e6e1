/*
 * Holds the shared tables and fills them by download, then file read; a failed download raises
 * before any file is read.
 */
#include "core/dbase.h"

#include "core/data_folders.h"
#include "core/download.h"
#include "core/errors.h"

namespace apx {

Dbase dbase;

bool gf_readDbase()
{
    const std::filesystem::path path = input / "temp2.xml";
    if (!gf_downloadDbase(path))
        throw SysErrorException(23, "data base could not be read from on-line?");
    return gf_readDbaseFile(path);
}

} // namespace apx
