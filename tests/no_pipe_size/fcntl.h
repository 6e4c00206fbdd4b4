// fcntl.h as a system without pipe sizing has it (macOS, the BSDs): the system's header with
// F_GETPIPE_SZ and F_SETPIPE_SZ taken out, for the check that the sources build there too.
#pragma once
#include_next <fcntl.h>
#undef F_GETPIPE_SZ
#undef F_SETPIPE_SZ
