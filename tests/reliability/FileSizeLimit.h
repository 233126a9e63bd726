#pragma once
// A disk that is full for this process: RLIMIT_FSIZE stops every file growing past the
// given size, root included, with no mount needed. SIGXFSZ is ignored while the limit
// holds, so a write past it returns short or fails with EFBIG instead of killing the test.

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    FileSizeLimit() = default;
    explicit FileSizeLimit(rlim_t bytes) { Set(bytes); }
    ~FileSizeLimit() { Clear(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Set(rlim_t bytes) {
        Clear();
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit now = old_;
        now.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &now);
        set_ = true;
    }
    void Clear() {
        if (!set_) return;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
        set_ = false;
    }

private:
    bool set_ = false;
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
