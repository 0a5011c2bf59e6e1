/*
 * Defines the atomics shared with the shell, starting at zero and false.
 */
#include "airports/parking_services.h"

#include "airports/parking_file_keys.h"

namespace apx {

std::atomic<int32_t> offlineLearningCount{0};

std::string gf_offlineLearningFolderText()
{
    return offlineLearningWord;
}

std::atomic<bool> parkChangesPending{false};

} // namespace apx
