// Loaded with LD_PRELOAD into a program of the product: makes the faulty VFS the default at
// start and arms it from the environment.
//   VORNA_FAULT_AT=n         fail the n-th write/sync/truncate (0 or unset: only count)
//   VORNA_FAULT_PERSIST=1    and every one after it
//   VORNA_FAULT_REPORT=FILE  at exit, write "<operations> <faults>" to FILE
#include "fault_vfs.h"

#include <stdio.h>
#include <stdlib.h>

static void report(void) {
    const char* file = getenv("VORNA_FAULT_REPORT");
    if (!file || !*file)
        return;
    FILE* out = fopen(file, "w");
    if (!out)
        return;
    fprintf(out, "%ld %ld\n", faultVfsOperations(), faultVfsFaults());
    fclose(out);
}

__attribute__((constructor)) static void faultPreloadStart(void) {
    const char* at = getenv("VORNA_FAULT_AT");
    const char* persist = getenv("VORNA_FAULT_PERSIST");
    faultVfsInstall();
    faultVfsArm(at ? atol(at) : 0, persist && *persist == '1');
    atexit(report);
}
