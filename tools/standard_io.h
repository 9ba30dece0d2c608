#pragma once
// Standard input and output for the codec commands, which handle whole
// streams of many megabytes at once: the input mapped when it is a file, the
// output built in memory the kernel hands out in large pages, and neither
// zero-filled nor copied on the way.

#include <cstddef>
#include <cstdint>

// The whole of standard input (from its current position).
class StandardInput {
public:
    StandardInput();
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    bool ok() const { return ok_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    bool readAll();

    bool ok_ = false;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    void* mapping_ = nullptr;  // a mapped file, or
    size_t mappingSize_ = 0;
    uint8_t* buffer_ = nullptr;  // what was read from a pipe
};

// A buffer of up to `capacity` bytes that costs only what is written to it.
class OutputBuffer {
public:
    explicit OutputBuffer(size_t capacity);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    uint8_t* data() const { return data_; }  // null when it could not be had

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Writes the bytes to standard output, a prefix first (may be empty).
bool WriteStandardOutput(const uint8_t* prefix, size_t prefixSize, const uint8_t* data, size_t size);
