#ifndef PENDRIX_READAHEAD_H
#define PENDRIX_READAHEAD_H

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Reads the items of a log on a thread of its own, a few batches ahead of their user, so that
// parsing a log and working with what it holds run on two cores. Memory stays bounded: the
// reading thread waits while `batchesAhead` batches are unused. `read` and `percentRead` are
// only ever called on that thread; whatever they change must not be touched by the user until
// next() has returned false or the ReadAhead is gone.
template <typename Item> class ReadAhead {
public:
    // `read` gives the next item, or false at the end; `percentRead` how far the file is read.
    ReadAhead(std::function<bool(Item &)> read, std::function<int()> percentRead,
              int batchSize = 2048, int batchesAhead = 4)
        : read(std::move(read)), percentOf(std::move(percentRead)), batchSize(batchSize),
          batchesAhead(batchesAhead), reader([this] { readAll(); })
    {}
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Stops the reading thread where it is and waits for it.
    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        reader.join();
    }

    // The next item, or false at the end. Rethrows what the reading thread threw (bad_alloc).
    bool next(Item &item)
    {
        while (taken == current.items.size()) {
            if (current.last) {
                return false;
            }
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !ready.empty(); });
            current = std::move(ready.front());
            ready.pop_front();
            lock.unlock();
            changed.notify_all();
            taken = 0;
            if (current.failure) {
                std::rethrow_exception(current.failure);
            }
        }
        item = std::move(current.items[taken++]);
        return true;
    }

    // How far the file was read when the item last returned by next() was.
    int percentRead() const { return current.percent; }

private:
    struct Batch {
        std::vector<Item> items;
        int percent = 0;
        bool last = false;
        std::exception_ptr failure;
    };

    void readAll()
    {
        Batch batch;
        try {
            do {
                batch.items.reserve(std::size_t(batchSize));
                Item item;
                while (int(batch.items.size()) < batchSize && !(batch.last = !read(item))) {
                    batch.items.push_back(std::move(item));
                }
                batch.percent = percentOf();
            } while (hand(std::exchange(batch, {})));
        } catch (...) {
            batch = {};
            batch.last = true;
            batch.failure = std::current_exception();
            hand(std::move(batch));
        }
    }

    // Passes a batch to the user once there is room; false when reading should end.
    bool hand(Batch &&batch)
    {
        const bool last = batch.last;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stopping || int(ready.size()) < batchesAhead; });
        if (stopping) {
            return false;
        }
        ready.push_back(std::move(batch));
        lock.unlock();
        changed.notify_all();
        return !last;
    }

    std::function<bool(Item &)> read;
    std::function<int()> percentOf;
    const int batchSize;
    const int batchesAhead;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> ready;
    bool stopping = false;

    Batch current;
    std::size_t taken = 0;

    std::thread reader; // last: it starts at once and uses everything above
};

#endif
