#pragma once

#include <cstddef>

// One block of memory for the records a query holds, reserved whole before the table is read, so
// that it does not grow by copying itself; pages the records do not reach are never touched.
namespace norvix::store {

class RecordBuffer {
public:
    RecordBuffer() = default;
    explicit RecordBuffer(std::size_t capacity);
    RecordBuffer(RecordBuffer&& other) noexcept;
    RecordBuffer& operator=(RecordBuffer&& other) noexcept;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    ~RecordBuffer();

    void append(const char* bytes, std::size_t size);

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace norvix::store
