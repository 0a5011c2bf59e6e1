#include "core/log.h"

int main()
{
    apx::gf_openLog();
    apx::gf_closeLog();
    return 0;
}
