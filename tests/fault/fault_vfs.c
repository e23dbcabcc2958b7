/*
 * A wrapping SQLite VFS that forwards every call to the default VFS found at install time, but
 * counts each write, truncate and sync on every file it opened in shared atomic counters and
 * returns an I/O error instead of the chosen one. faultOpen places the base VFS's own file object
 * right after the FaultFile header inside the single buffer SQLite allocates, and each fault
 * method recovers it through the real pointer. faultVfsInstall must run before the databases to be
 * tested are opened, since only files opened through this VFS are counted. faultVfsArm resets the
 * counters and sets the target. Reads, locks and shared memory pass through untouched.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>

// The VFS that was the default when faultVfsInstall ran; every forwarded call goes to it, and
// while it is null the install has not happened yet, which is also what makes a second install
// return at once.
static sqlite3_vfs* base;
static sqlite3_vfs faulty;
// Write-like operations counted since the last arm, over all files together, so the n-th operation
// may fall on the database, its journal or its WAL.
static atomic_long seen;
// How many of those operations were turned into errors.
static atomic_long failed;
// One-based number of the operation to fail; zero or less means only count.
static atomic_long failAt;
// Nonzero when every operation after failAt fails as well.
static atomic_int persistentFault;

typedef struct {
    sqlite3_file head;  // must come first: SQLite sees this struct as a sqlite3_file
    sqlite3_file* real; // the base VFS's file, allocated right after this struct
} FaultFile;

// Counts one write-like operation; true when it must fail.
static int mustFail(void) {
    // The returned previous value plus one is this operation's own number, so numbering starts at
    // 1 after an arm. With failAt 3 and no persistence, operations 1 and 2 pass, 3 fails, and 4
    // onward pass again; with persistence 3 and every later one fail.
    const long n = atomic_fetch_add(&seen, 1) + 1;
    const long at = atomic_load(&failAt);
    if (at <= 0 || n < at || (n > at && !atomic_load(&persistentFault)))
        return 0;
    atomic_fetch_add(&failed, 1);
    return 1;
}

static int faultClose(sqlite3_file* f) {
    FaultFile* p = (FaultFile*)f;
    // The base file has no methods when its open failed, and then there is nothing to close.
    int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
    return rc;
}
static int faultRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xRead(p->real, buf, amount, offset);
}
static int faultWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    FaultFile* p = (FaultFile*)f;
    // A failed write returns before reaching the base file, so none of its bytes land on disk.
    if (mustFail())
        return SQLITE_IOERR_WRITE;
    return p->real->pMethods->xWrite(p->real, buf, amount, offset);
}
static int faultTruncate(sqlite3_file* f, sqlite3_int64 size) {
    FaultFile* p = (FaultFile*)f;
    if (mustFail())
        return SQLITE_IOERR_TRUNCATE;
    return p->real->pMethods->xTruncate(p->real, size);
}
static int faultSync(sqlite3_file* f, int flags) {
    FaultFile* p = (FaultFile*)f;
    if (mustFail())
        return SQLITE_IOERR_FSYNC;
    return p->real->pMethods->xSync(p->real, flags);
}
static int faultFileSize(sqlite3_file* f, sqlite3_int64* size) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xFileSize(p->real, size);
}
static int faultLock(sqlite3_file* f, int level) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xLock(p->real, level);
}
static int faultUnlock(sqlite3_file* f, int level) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xUnlock(p->real, level);
}
static int faultCheckReservedLock(sqlite3_file* f, int* out) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xCheckReservedLock(p->real, out);
}
static int faultFileControl(sqlite3_file* f, int op, void* arg) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xFileControl(p->real, op, arg);
}
static int faultSectorSize(sqlite3_file* f) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xSectorSize(p->real);
}
static int faultDeviceCharacteristics(sqlite3_file* f) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xDeviceCharacteristics(p->real);
}
// The shared-memory methods are forwarded as they are, so WAL-mode databases keep working; they
// are not counted.
static int faultShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xShmMap(p->real, region, size, extend, out);
}
static int faultShmLock(sqlite3_file* f, int offset, int n, int flags) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xShmLock(p->real, offset, n, flags);
}
static void faultShmBarrier(sqlite3_file* f) {
    FaultFile* p = (FaultFile*)f;
    p->real->pMethods->xShmBarrier(p->real);
}
static int faultShmUnmap(sqlite3_file* f, int deleteFlag) {
    FaultFile* p = (FaultFile*)f;
    return p->real->pMethods->xShmUnmap(p->real, deleteFlag);
}
// Memory mapping is left out (version 2 methods): every write then goes through xWrite.

static const sqlite3_io_methods faultMethods = {
    2,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    0,
    0,
};

// SQLite hands in a buffer of faulty.szOsFile bytes, big enough for the FaultFile header followed
// by the base VFS's file object.
static int faultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags,
                     int* outFlags) {
    (void)vfs;
    FaultFile* p = (FaultFile*)f;
    // p + 1 is the first byte after the header, where the base file object lives.
    p->real = (sqlite3_file*)(p + 1);
    // Zeroed so its pMethods stays null unless the base open sets it.
    memset(p->real, 0, (size_t)base->szOsFile);
    const int rc = base->xOpen(base, name, p->real, flags, outFlags);
    // The wrapper shows methods only when the base file has them, so a failed open leaves both
    // null and SQLite treats the file as not open.
    p->head.pMethods = p->real->pMethods ? &faultMethods : 0;
    return rc;
}
static int faultDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    (void)vfs;
    return base->xDelete(base, name, syncDir);
}
static int faultAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    (void)vfs;
    return base->xAccess(base, name, flags, out);
}
static int faultFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    (void)vfs;
    return base->xFullPathname(base, name, n, out);
}
static void* faultDlOpen(sqlite3_vfs* vfs, const char* name) {
    (void)vfs;
    return base->xDlOpen(base, name);
}
static void faultDlError(sqlite3_vfs* vfs, int n, char* out) {
    (void)vfs;
    base->xDlError(base, n, out);
}
static void (*faultDlSym(sqlite3_vfs* vfs, void* h, const char* sym))(void) {
    (void)vfs;
    return base->xDlSym(base, h, sym);
}
static void faultDlClose(sqlite3_vfs* vfs, void* h) {
    (void)vfs;
    base->xDlClose(base, h);
}
static int faultRandomness(sqlite3_vfs* vfs, int n, char* out) {
    (void)vfs;
    return base->xRandomness(base, n, out);
}
static int faultSleep(sqlite3_vfs* vfs, int us) {
    (void)vfs;
    return base->xSleep(base, us);
}
static int faultCurrentTime(sqlite3_vfs* vfs, double* out) {
    (void)vfs;
    return base->xCurrentTime(base, out);
}
static int faultGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    (void)vfs;
    // A base VFS may leave xGetLastError unset; then no error text is reported and 0 is returned.
    return base->xGetLastError ? base->xGetLastError(base, n, out) : 0;
}
static int faultCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    (void)vfs;
    return base->xCurrentTimeInt64(base, out);
}

// Only the first call builds and registers the wrapper; later calls see base already set.
void faultVfsInstall(void) {
    if (base)
        return;
    // A null name asks SQLite for the current default VFS.
    base = sqlite3_vfs_find(0);
    // Version 2 carries xCurrentTimeInt64; the version 3 system-call hooks are left unset.
    faulty.iVersion = 2;
    // Room for the header plus the base file object that faultOpen places after it.
    faulty.szOsFile = (int)sizeof(FaultFile) + base->szOsFile;
    faulty.mxPathname = base->mxPathname;
    faulty.zName = "vorna-fault";
    faulty.xOpen = faultOpen;
    faulty.xDelete = faultDelete;
    faulty.xAccess = faultAccess;
    faulty.xFullPathname = faultFullPathname;
    faulty.xDlOpen = faultDlOpen;
    faulty.xDlError = faultDlError;
    faulty.xDlSym = faultDlSym;
    faulty.xDlClose = faultDlClose;
    faulty.xRandomness = faultRandomness;
    faulty.xSleep = faultSleep;
    faulty.xCurrentTime = faultCurrentTime;
    faulty.xGetLastError = faultGetLastError;
    faulty.xCurrentTimeInt64 = faultCurrentTimeInt64;
    // The second argument 1 makes this VFS the default for later opens that name none.
    sqlite3_vfs_register(&faulty, 1);
}

// Resets both counters, so n counts from this call; failAt is stored last, after the counters and
// the persistence flag.
void faultVfsArm(long n, int persistent) {
    atomic_store(&seen, 0);
    atomic_store(&failed, 0);
    atomic_store(&persistentFault, persistent);
    atomic_store(&failAt, n);
}

long faultVfsOperations(void) {
    return atomic_load(&seen);
}
long faultVfsFaults(void) {
    return atomic_load(&failed);
}
