// The lock that makes each compressor and decompressor object safe to call
// from several threads: one call at a time works on its library state. A
// thread that has to wait for it waits with the GIL released, so that the
// thread holding it can take the GIL back.
#pragma once

#include "python_api.h"

namespace zeltra::python {

class ObjectLock {
public:
    explicit ObjectLock(PyThread_type_lock lock) : lock_(lock) {
        if (PyThread_acquire_lock(lock_, NOWAIT_LOCK) == 0) {
            Py_BEGIN_ALLOW_THREADS
            PyThread_acquire_lock(lock_, WAIT_LOCK);
            Py_END_ALLOW_THREADS
        }
    }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;
    ~ObjectLock() { PyThread_release_lock(lock_); }

private:
    PyThread_type_lock lock_;
};

}  // namespace zeltra::python
