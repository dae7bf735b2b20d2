/*
 * Wraps the process's default SQLite VFS in one registered under its own name, which forwards
 * every call to the default VFS and calls the watch first on each write, truncation and sync of an
 * open file and on each file removal. databaseStepsVfs fills in and registers the wrapper once,
 * and it must run before any database is opened by that name, because every forwarding function
 * goes through the `real` pointer it sets. Each open file is a StepFile whose methods table points
 * at the forwarding functions. The default VFS's own file follows the StepFile in the same
 * allocation. The watch is one process-wide function, read again on every step.
 */
#include "support/sqlite_steps.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

namespace kyotei::test {
namespace {

// The name SQLite finds the VFS by; databaseStepsVfs registers the VFS under it and returns it.
constexpr const char* kName = "kyotei-test-steps";

// A function-local static, so the watch exists on first use whatever order static objects are
// built in; it stays empty until watchDatabaseSteps sets it.
std::function<void(DatabaseStep)>& watch() {
    static std::function<void(DatabaseStep)> w;
    return w;
}

// Runs the watch, if one is set, before the step is taken, so a watch that ends the process leaves
// that step undone.
void before(DatabaseStep step) {
    if (watch()) {
        watch()(step);
    }
}

// The default VFS found at registration; set once, before the first open.
sqlite3_vfs* real = nullptr;

// A file of the VFS: its methods, then the real VFS's file right behind it.
struct StepFile {
    // Must be the first member: SQLite passes the methods a pointer to it, and innerOf casts that
    // pointer back to the whole StepFile.
    sqlite3_file base;
    // Points just past this struct, into the bytes that szOsFile reserves for the default VFS's
    // file.
    sqlite3_file* inner;
};

// Valid only for files opened by stepOpen, where base sits at offset zero of a StepFile.
sqlite3_file* innerOf(sqlite3_file* f) {
    return reinterpret_cast<StepFile*>(f)->inner;
}

// Every file method forwards to the inner file's own methods; only write, truncate and sync call
// the watch first.
int stepClose(sqlite3_file* f) {
    return innerOf(f)->pMethods->xClose(innerOf(f));
}
int stepRead(sqlite3_file* f, void* out, int n, sqlite3_int64 offset) {
    return innerOf(f)->pMethods->xRead(innerOf(f), out, n, offset);
}
int stepWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 offset) {
    before(DatabaseStep::Write);
    return innerOf(f)->pMethods->xWrite(innerOf(f), in, n, offset);
}
int stepTruncate(sqlite3_file* f, sqlite3_int64 size) {
    before(DatabaseStep::Truncate);
    return innerOf(f)->pMethods->xTruncate(innerOf(f), size);
}
int stepSync(sqlite3_file* f, int flags) {
    before(DatabaseStep::Sync);
    return innerOf(f)->pMethods->xSync(innerOf(f), flags);
}
int stepFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return innerOf(f)->pMethods->xFileSize(innerOf(f), size);
}
int stepLock(sqlite3_file* f, int level) {
    return innerOf(f)->pMethods->xLock(innerOf(f), level);
}
int stepUnlock(sqlite3_file* f, int level) {
    return innerOf(f)->pMethods->xUnlock(innerOf(f), level);
}
int stepCheckReservedLock(sqlite3_file* f, int* out) {
    return innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), out);
}
int stepFileControl(sqlite3_file* f, int op, void* arg) {
    return innerOf(f)->pMethods->xFileControl(innerOf(f), op, arg);
}
int stepSectorSize(sqlite3_file* f) {
    return innerOf(f)->pMethods->xSectorSize(innerOf(f));
}
int stepDeviceCharacteristics(sqlite3_file* f) {
    return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f));
}

// Version 1 of the methods: no shared memory (the rollback journal needs none) and no mapping.
const sqlite3_io_methods kMethods = {1,
                                     stepClose,
                                     stepRead,
                                     stepWrite,
                                     stepTruncate,
                                     stepSync,
                                     stepFileSize,
                                     stepLock,
                                     stepUnlock,
                                     stepCheckReservedLock,
                                     stepFileControl,
                                     stepSectorSize,
                                     stepDeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

// SQLite allocates szOsFile bytes per file, sized as a StepFile plus the default VFS's file, and
// the inner file starts right after the StepFile (f + 1): if StepFile took 16 bytes and the
// default file 100, SQLite would give 116 and the inner file would start at byte 16.
int stepOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<StepFile*>(file);
    f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
    const int rc = real->xOpen(real, name, f->inner, flags, outFlags);
    // When the inner open left no methods, the outer file gets none either, so SQLite never calls
    // stepClose on a file that was never opened.
    f->base.pMethods = f->inner->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
}
int stepDelete(sqlite3_vfs*, const char* name, int syncDir) {
    before(DatabaseStep::Remove);
    return real->xDelete(real, name, syncDir);
}
// The remaining VFS methods forward unchanged and report nothing.
int stepAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int stepFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return real->xFullPathname(real, name, n, out);
}
void* stepDlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void stepDlError(sqlite3_vfs*, int n, char* out) {
    real->xDlError(real, n, out);
}
void (*stepDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real->xDlSym(real, handle, symbol);
}
void stepDlClose(sqlite3_vfs*, void* handle) {
    real->xDlClose(real, handle);
}
int stepRandomness(sqlite3_vfs*, int n, char* out) {
    return real->xRandomness(real, n, out);
}
int stepSleep(sqlite3_vfs*, int microseconds) {
    return real->xSleep(real, microseconds);
}
int stepCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int stepGetLastError(sqlite3_vfs*, int n, char* out) {
    return real->xGetLastError(real, n, out);
}
int stepCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

// Zero-filled until databaseStepsVfs fills it in.
sqlite3_vfs vfs{};

}  // namespace

std::string databaseStepsVfs() {
    // call_once registers the VFS once per process, even with concurrent callers; if the lambda
    // throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // Initialising first makes the default VFS available to sqlite3_vfs_find.
        sqlite3_initialize();
        real = sqlite3_vfs_find(nullptr);
        if (real == nullptr) {
            throw std::runtime_error("no SQLite VFS");
        }
        // Version 2 adds xCurrentTimeInt64, which is set below; the system-call hooks of version 3
        // are not offered.
        vfs.iVersion = 2;
        // Room for the StepFile plus the default VFS's file, which stepOpen places right after it.
        vfs.szOsFile = static_cast<int>(sizeof(StepFile)) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = stepOpen;
        vfs.xDelete = stepDelete;
        vfs.xAccess = stepAccess;
        vfs.xFullPathname = stepFullPathname;
        vfs.xDlOpen = stepDlOpen;
        vfs.xDlError = stepDlError;
        vfs.xDlSym = stepDlSym;
        vfs.xDlClose = stepDlClose;
        vfs.xRandomness = stepRandomness;
        vfs.xSleep = stepSleep;
        vfs.xCurrentTime = stepCurrentTime;
        vfs.xGetLastError = stepGetLastError;
        vfs.xCurrentTimeInt64 = stepCurrentTimeInt64;
        // The 0 keeps SQLite's own VFS as the default, so a database uses this one only when
        // opened by its name.
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) {
            throw std::runtime_error("the SQLite VFS of the tests was not registered");
        }
    });
    return kName;
}

// Replaces any earlier watch; an empty function turns reporting off.
void watchDatabaseSteps(std::function<void(DatabaseStep)> w) {
    watch() = std::move(w);
}

}  // namespace kyotei::test
