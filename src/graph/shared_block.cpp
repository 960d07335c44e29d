#include "graph/shared_block.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lintor {

std::string SessionBlockName(uint32_t uid, std::string_view session) {
    std::string name = std::string(kSharedBlockName) + "." + std::to_string(uid);
    std::string id;
    for (char c : session)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) id += c;
    // A shared-memory name is a file name: keep well inside its limit.
    if (id.size() > 64) id.resize(64);
    if (!id.empty()) name += "." + id;
    return name;
}

namespace {

// The name still stands for the object open on fd (it was not removed, or
// removed and made again, since fd was opened).
bool NameIsStill(const std::string& name, int fd) {
    struct stat mine {};
    struct stat now {};
    if (fstat(fd, &mine) != 0) return false;
    const int other = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (other < 0) return false;
    const bool same =
        fstat(other, &now) == 0 && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino;
    ::close(other);
    return same;
}

}  // namespace

SharedBlock::SharedBlock(std::string name, Mode mode) : name_(std::move(name)), mode_(mode) {}

SharedBlock::~SharedBlock() {
    Close();
}

bool SharedBlock::Create() {
    Close();
    error_ = 0;
    const int flags = mode_ == Mode::CreateOrOpen ? (O_CREAT | O_RDWR) : O_RDWR;
    // A few rounds: each lost race means another process removed the name
    // as its last user; it does not go on for ever.
    for (int round = 0; round < 16; ++round) {
        const int fd = shm_open(name_.c_str(), flags | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        // Taken while the block is open: the last user's Close sees it.
        if (flock(fd, LOCK_SH) != 0) {
            error_ = errno;
            ::close(fd);
            return false;
        }
        if (!NameIsStill(name_, fd)) {
            ::close(fd);
            continue;  // the name went with its last user: open afresh
        }
        // Never shrink an existing object; grow a new (empty) one to the block size.
        struct stat st {};
        if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(kGraphShareSize) &&
                                    ftruncate(fd, static_cast<off_t>(kGraphShareSize)) != 0)) {
            error_ = errno;
            ::close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }
    error_ = EAGAIN;
    return false;
}

bool SharedBlock::Map() {
    if (fd_ < 0) return false;
    if (view_) return true;
    void* p = mmap(nullptr, kGraphShareSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        error_ = errno;
        Close();
        return false;
    }
    view_ = p;
    return true;
}

void SharedBlock::Close() {
    if (view_) {
        munmap(view_, kGraphShareSize);
        view_ = nullptr;
    }
    if (fd_ >= 0) {
        // The exclusive lock is granted only when no other process holds
        // the block open; the name then goes with this last user. Closing
        // the descriptor releases the lock.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0 && NameIsStill(name_, fd_))
            shm_unlink(name_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
}

void SharedBlock::Write(const GraphShare& share) {
    if (!view_) return;
    const auto bytes = share.Pack();
    std::memcpy(view_, bytes.data(), bytes.size());
}

GraphShare SharedBlock::Read() const {
    if (!view_) return GraphShare{};
    std::array<uint8_t, kGraphShareSize> bytes{};
    std::memcpy(bytes.data(), view_, bytes.size());
    return GraphShare::Unpack(bytes.data());
}

Message SharedBlock::CreateFailedMessage() {
    return Info("共有メモリ確保失敗。終了します。");
}
Message SharedBlock::MapFailedMessage() {
    return Info("共有メモリマップ作成失敗。終了します。");
}

}  // namespace lintor
