// What the livery catalogue offers the shell's start-up: the scan of the installed liveries (or
// the reload of the scanned-liveries cache) with the index build.
#pragma once
#include "liveries/livery_scan.h"
