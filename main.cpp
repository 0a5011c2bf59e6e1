/*
 * Runs the program entry and returns its result as exit code.
 */
#include "shell/program_entry.h"

int main()
{
    return apx::gf_programEntry();
}
