// An SQLite VFS that fails one chosen write, sync or truncate (or every one from it on), to
// check that a statement meeting an I/O error leaves the database whole and says it failed.
// In a test process: faultVfsInstall() then faultVfsArm(n) before the statement. In another
// program: LD_PRELOAD=libvorna_fault_preload.so with VORNA_FAULT_AT=n (see fault_preload.c).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Makes the faulty VFS the default one for every database opened from now on (idempotent).
void faultVfsInstall(void);
// Fails the n-th write/sync/truncate counted from now (n >= 1); persistent: and all after it.
// n = 0 disarms and only counts.
void faultVfsArm(long n, int persistent);
// Write/sync/truncate operations seen since the last faultVfsArm.
long faultVfsOperations(void);
// Operations that were made to fail since the last faultVfsArm.
long faultVfsFaults(void);

#ifdef __cplusplus
}
#endif
