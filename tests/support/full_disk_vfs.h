// A disk that fills up on demand: an SQLite file layer over the real one whose writes fail as a
// full disk's do while `full` is set. Registered as the default for as long as it lives, so every
// store opened meanwhile in this process writes through it.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

// Wraps SQLite's default file layer in a copy that becomes the default itself and differs in how
// it opens files. An opened file is a small header followed in the same block by the real layer's
// file; the calls on it are passed on to that real file, except that a write first looks at the
// owner's `full` flag. Open files keep pointers to this object and its method table, so create it
// before opening a store and close the stores before it is destroyed.
class FullDiskVfs {
  public:
    FullDiskVfs() {
        // A null name asks for the current default, which is also the layer the destructor puts
        // back.
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "full-disk";
        // SQLite allocates this many bytes for a file, so the block must hold the header and the
        // real layer's file. With a 16-byte header the real file starts at byte 16.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDiskVfs::open;
        // The 1 makes this layer the default, so stores opened without naming a layer use it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDiskVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering a layer again is allowed; it is done here for the 1, which makes the real
        // layer the default once more.
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite's list holds the address of vfs_, and pAppData points back at this object; a copy
    // would still point at the first one.
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

    // Atomic, so a test can switch it while another thread is writing. It is read afresh at each
    // write, so files already open feel the change.
    std::atomic<bool> full{false};

  private:
    struct File {
        // Must stay the first member: SQLite hands back a pointer to it, and of() casts that to
        // the whole File.
        sqlite3_file base;
        FullDiskVfs* owner;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
        File* f = of(file);
        // This also leaves base.pMethods null, which tells SQLite after a failed open that there
        // is nothing to close.
        std::memset(f, 0, sizeof(File));
        f->owner = self;
        // The real layer gets its own real_, not the vfs passed in, whose pAppData has been
        // replaced by this object.
        int rc = self->real_->xOpen(self->real_, name, f->real(), flags, out_flags);
        if (rc == SQLITE_OK && f->real()->pMethods) {
            self->methods_ = *f->real()->pMethods;
            self->methods_.xClose = [](sqlite3_file* x) {
                return of(x)->real()->pMethods->xClose(of(x)->real());
            };
            self->methods_.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
                return of(x)->real()->pMethods->xRead(of(x)->real(), b, n, o);
            };
            self->methods_.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
                // Returns before the real write, so no part of the data reaches the file. Reads,
                // truncation, syncs and locks carry on as usual, which lets SQLite roll back on a
                // full disk.
                if (of(x)->owner->full) return SQLITE_FULL;
                return of(x)->real()->pMethods->xWrite(of(x)->real(), b, n, o);
            };
            self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) {
                return of(x)->real()->pMethods->xTruncate(of(x)->real(), n);
            };
            self->methods_.xSync = [](sqlite3_file* x, int fl) {
                return of(x)->real()->pMethods->xSync(of(x)->real(), fl);
            };
            self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) {
                return of(x)->real()->pMethods->xFileSize(of(x)->real(), n);
            };
            self->methods_.xLock = [](sqlite3_file* x, int l) {
                return of(x)->real()->pMethods->xLock(of(x)->real(), l);
            };
            self->methods_.xUnlock = [](sqlite3_file* x, int l) {
                return of(x)->real()->pMethods->xUnlock(of(x)->real(), l);
            };
            self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) {
                return of(x)->real()->pMethods->xCheckReservedLock(of(x)->real(), r);
            };
            self->methods_.xFileControl = [](sqlite3_file* x, int op, void* a) {
                return of(x)->real()->pMethods->xFileControl(of(x)->real(), op, a);
            };
            self->methods_.xSectorSize = [](sqlite3_file* x) {
                return of(x)->real()->pMethods->xSectorSize(of(x)->real());
            };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
                return of(x)->real()->pMethods->xDeviceCharacteristics(of(x)->real());
            };
            // Shared memory, used by write-ahead logging, is passed on too and pays no heed to
            // `full`.
            self->methods_.xShmMap = [](sqlite3_file* x, int pg, int sz, int ext, void volatile** p) {
                return of(x)->real()->pMethods->xShmMap(of(x)->real(), pg, sz, ext, p);
            };
            self->methods_.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
                return of(x)->real()->pMethods->xShmLock(of(x)->real(), o, n, fl);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* x) {
                of(x)->real()->pMethods->xShmBarrier(of(x)->real());
            };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int del) {
                return of(x)->real()->pMethods->xShmUnmap(of(x)->real(), del);
            };
            // no memory-mapped reads: every page goes through xRead and xWrite
            self->methods_.iVersion = 2;
            self->methods_.xFetch = nullptr;
            self->methods_.xUnfetch = nullptr;
            file->pMethods = &self->methods_;
        }
        return rc;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};
