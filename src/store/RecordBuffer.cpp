/*
 * Keeps bytes end to end in one malloc block with a single owner; appending copies them in, moving
 * hands the block over.
 */
#include "RecordBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace norvix::store {

RecordBuffer::RecordBuffer(std::size_t capacity)
    : capacity_(capacity) {
    if (capacity == 0)
        return;
    data_ = static_cast<char*>(std::malloc(capacity));
    if (!data_)
        throw std::bad_alloc();
}

RecordBuffer::RecordBuffer(RecordBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , capacity_(std::exchange(other.capacity_, 0)) {}

RecordBuffer& RecordBuffer::operator=(RecordBuffer&& other) noexcept {
    // A self-move would otherwise free the block and keep pointing at it.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

RecordBuffer::~RecordBuffer() {
    std::free(data_);
}

void RecordBuffer::append(const char* bytes, std::size_t size) {
    // Subtracting cannot wrap, since size_ never exceeds capacity_. With 90 of 100 bytes used, 30
    // more give max(200, 120) = 200.
    if (size > capacity_ - size_) {
        // Only when the table grew while it was read (a program that writes without a lock).
        const std::size_t capacity = std::max(capacity_ * 2, size_ + size);
        // On failure realloc leaves the old block intact, still held by data_ for the destructor;
        // on a null data_ it allocates afresh.
        char* grown = static_cast<char*>(std::realloc(data_, capacity));
        if (!grown)
            throw std::bad_alloc();
        data_ = grown;
        capacity_ = capacity;
    }
    std::memcpy(data_ + size_, bytes, size);
    size_ += size;
}

} // namespace norvix::store
