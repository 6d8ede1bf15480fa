// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PARALLELDEFLATER_H
#define PENDRIX_PARALLELDEFLATER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Deflates one stream on several threads at once, as pigz does: the input is cut into blocks,
// each block is compressed on its own with the last 32 KiB of the block before it as its
// dictionary and ends on a byte boundary, so that the blocks' raw deflate output, joined in
// order, is one ordinary deflate stream that compresses almost as well as a single pass. A few
// blocks are in flight at a time, which bounds the memory held.
class ParallelDeflater {
public:
    // Receives the compressed stream in order, on a thread of the deflater's; returns false
    // when it cannot take the bytes (a failed write), which stops the deflater.
    using Sink = std::function<bool(const char *data, std::size_t size)>;

    ParallelDeflater(int level, Sink sink);
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater &) = delete;
    ParallelDeflater &operator=(const ParallelDeflater &) = delete;

    // False once the sink has failed; what is written after that is dropped.
    bool write(const char *data, std::size_t size);
    // Ends the stream and waits until all of it has reached the sink; true when it all did.
    bool finish();

    // Of the whole input, once finish() has returned.
    std::uint32_t crc() const;
    std::uint64_t inputSize() const;

private:
    class Pipeline;
    std::unique_ptr<Pipeline> pipeline;
};

#endif
