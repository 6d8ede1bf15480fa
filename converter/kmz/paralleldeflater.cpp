// SPDX-License-Identifier: GPL-3.0-or-later

#include "paralleldeflater.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Large enough that priming each block with its 32 KiB dictionary costs little, small enough
// that the blocks in flight stay a few megabytes.
constexpr int blockSize = 512 * 1024;
constexpr int dictionarySize = 32 * 1024;

// Shared by the queue, one worker and the writer. The input fields are set before queueing; taken
// and done change under the pipeline's mutex. Output, crc and compressedOk belong to the worker
// until done is set, and the writer reads them only after that.
struct Block {
    QByteArray input;
    // The block before, whose tail is this one's dictionary; shares its bytes, copies none.
    QByteArray before;
    bool last = false;
    QByteArray output;
    uLong crc = 0;
    bool taken = false;
    bool done = false;
    bool compressedOk = false;
};

// One block as raw deflate: primed with the end of the block before, and ended with a sync
// flush (an empty stored block, which leaves the stream byte-aligned and open for the next
// block) or, for the last block, with the stream's final block.
bool compressBlock(Block &block, int level)
{
    z_stream stream{};
    // Negative window bits mean raw deflate without header or trailer, so the blocks' outputs can
    // simply be joined into one stream.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    bool ok = true;
    if (!block.before.isEmpty()) {
        const int tail = std::min(dictionarySize, int(block.before.size()));
        // Matches may reach back into the block before, because a reader has just unpacked those
        // bytes when it gets here.
        ok = deflateSetDictionary(&stream,
                                  reinterpret_cast<const Bytef *>(block.before.constData() +
                                                                  block.before.size() - tail),
                                  uInt(tail)) == Z_OK;
    }
    // deflateBound() counts a finished stream; the sync flush adds at most a few bytes more.
    block.output.resize(int(deflateBound(&stream, uLong(block.input.size()))) + 64);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.input.constData()));
    stream.avail_in = uInt(block.input.size());
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    while (ok) {
        // Worked out anew each round, since the resize below may move the buffer.
        stream.next_out = reinterpret_cast<Bytef *>(block.output.data() + stream.total_out);
        stream.avail_out = uInt(block.output.size() - int(stream.total_out));
        const int result = deflate(&stream, flush);
        // A sync flush is complete only when deflate leaves output space unused; the last block
        // must reach Z_STREAM_END instead.
        if (result == Z_STREAM_END || (result == Z_OK && !block.last && stream.avail_out > 0)) {
            break;
        }
        // Only a full output buffer is worth another round; anything else is a fault.
        if ((result != Z_OK && result != Z_BUF_ERROR) || stream.avail_out > 0) {
            ok = false;
            break;
        }
        block.output.resize(block.output.size() * 2);
    }
    block.output.resize(int(stream.total_out));
    deflateEnd(&stream);
    // Taken over the uncompressed input, here on the worker, so that the writer only has to
    // combine the sums.
    block.crc = crc32(0, reinterpret_cast<const Bytef *>(block.input.constData()),
                      uInt(block.input.size()));
    // Drops this reference to the earlier input now rather than when the block is written.
    block.before.clear();
    return ok;
}

} // namespace

// The caller's thread cuts the input into blocks and queues them, several workers compress them in
// any order, and one writer passes them to the sink in stream order. All of them wait on one
// condition variable, so each change of state is announced with notify_all().
class ParallelDeflater::Pipeline {
public:
    Pipeline(int level, Sink sink) : level(level), sink(std::move(sink))
    {
        // hardware_concurrency() may return 0, which becomes one worker. Four workers allow 10
        // queued blocks, or 5 MiB of input.
        const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
        inFlightLimit = 2 * std::size_t(threads) + 2;
        next.reserve(blockSize);
        writer = std::thread([this] { writeInOrder(); });
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([this] { compressBlocks(); });
        }
    }

    // Joins the threads, as destroying a joinable std::thread ends the program. The sink can
    // therefore still be called during destruction and must live until then.
    ~Pipeline() { finish(); }
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    bool write(const char *data, std::size_t size)
    {
        // 1,300,000 bytes into an empty buffer hand over two full blocks and leave 251,424 bytes
        // in next. True means only that no failure is known yet; a later call or finish() may
        // still report one.
        while (size > 0 && !failed) {
            const auto room = std::size_t(blockSize - next.size());
            const std::size_t part = std::min(room, size);
            next.append(data, int(part));
            data += part;
            size -= part;
            if (next.size() == blockSize) {
                hand(false);
            }
        }
        return !failed;
    }

    bool finish()
    {
        // A second call, such as the destructor's, must not queue another final block or join
        // again.
        if (finished) {
            return !failed;
        }
        finished = true;
        // The last block may be empty: it still carries the stream's final deflate block.
        hand(true);
        {
            // Set under the mutex so that no thread can miss it between testing its condition and
            // going to sleep.
            const std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        changed.notify_all();
        for (std::thread &worker : workers) {
            worker.join();
        }
        writer.join();
        return !failed;
    }

    // The writer thread updates both totals without a lock, so they are to be read only after
    // finish() has joined it.
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t inputSize = 0;

private:
    void hand(bool last)
    {
        auto block = std::make_shared<Block>();
        block->input = std::move(next);
        // Must come before previous is replaced, or the block would get its own input as
        // dictionary. The first block gets an empty one.
        block->before = previous;
        block->last = last;
        previous = block->input;
        next = QByteArray();
        if (!last) {
            next.reserve(blockSize);
        }
        std::unique_lock<std::mutex> lock(mutex);
        // Holds the caller back while the queue is full, which bounds memory when the sink is
        // slow. A failure also ends the wait, and the block is dropped.
        changed.wait(lock, [this] { return blocks.size() < inFlightLimit || failed; });
        if (failed) {
            return;
        }
        blocks.push_back(std::move(block));
        lock.unlock();
        changed.notify_all();
    }

    void compressBlocks()
    {
        for (;;) {
            std::shared_ptr<Block> block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    // A waiting block counts before closed does, so the workers empty the queue
                    // before they return.
                    block = firstWaiting();
                    return block != nullptr || closed || failed;
                });
                if (block == nullptr) {
                    return;
                }
                block->taken = true;
            }
            // Runs without the lock, so that blocks are compressed side by side.
            const bool ok = compressBlock(*block, level);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // Set even when compression failed; otherwise the writer would wait for this block
                // forever.
                block->done = true;
                block->compressedOk = ok;
            }
            changed.notify_all();
        }
    }

    // The caller must hold the mutex. The oldest block comes first, being the one the writer needs
    // soonest.
    std::shared_ptr<Block> firstWaiting() const
    {
        for (const std::shared_ptr<Block> &block : blocks) {
            if (!block->taken) {
                return block;
            }
        }
        return nullptr;
    }

    void writeInOrder()
    {
        for (;;) {
            std::shared_ptr<Block> block;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Only the front block counts: if the second is done before the first, it stays
                // queued.
                changed.wait(lock, [this] {
                    return (!blocks.empty() && blocks.front()->done) ||
                           (closed && blocks.empty()) || failed;
                });
                if (failed || blocks.empty()) {
                    return;
                }
                block = std::move(blocks.front());
                // Removed before the sink runs, so that a slow write doesn't keep its place in the
                // queue taken.
                blocks.pop_front();
            }
            changed.notify_all();
            const bool ok = block->compressedOk &&
                            sink(block->output.constData(), std::size_t(block->output.size()));
            if (!ok) {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    failed = true;
                    // Blocks still being compressed outlive this through the worker's own
                    // shared_ptr.
                    blocks.clear();
                }
                changed.notify_all();
                return;
            }
            // Combining needs stream order and the length of the part being added, uncompressed.
            crc = crc32_combine(crc, block->crc, z_off_t(block->input.size()));
            inputSize += std::uint64_t(block->input.size());
        }
    }

    const int level;
    const Sink sink;
    std::size_t inFlightLimit = 0;
    QByteArray next;
    QByteArray previous;
    bool finished = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Block>> blocks; // in stream order, until written
    bool closed = false;
    // Atomic because write() and finish() read it without the mutex.
    std::atomic<bool> failed{false};
    std::thread writer;
    std::vector<std::thread> workers;
};

ParallelDeflater::ParallelDeflater(int level, Sink sink)
    : pipeline(std::make_unique<Pipeline>(level, std::move(sink)))
{}

ParallelDeflater::~ParallelDeflater() = default;

bool ParallelDeflater::write(const char *data, std::size_t size)
{
    return pipeline->write(data, size);
}

bool ParallelDeflater::finish()
{
    return pipeline->finish();
}

std::uint32_t ParallelDeflater::crc() const
{
    return std::uint32_t(pipeline->crc);
}

std::uint64_t ParallelDeflater::inputSize() const
{
    return pipeline->inputSize;
}
