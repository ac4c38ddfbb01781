#include "platform/Parallel.h"
#include "platform/ParallelDeflate.h"

#include <QByteArray>
#include <QDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

using namespace norvix;

namespace {

struct PartFailed : std::runtime_error {
    explicit PartFailed(size_t part)
        : std::runtime_error("part " + std::to_string(part)) {}
};

// The text of the exception that `run` lets out, or an empty one.
template <typename Run> QString escaped(const Run& run) {
    try {
        run();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

#ifdef __linux__
// Runs the calling thread, and every thread it starts, on `cores` of the cores it may run on
// now, for the life of the object.
class Pinned {
public:
    explicit Pinned(int cores) {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        ok_ = taken == cores && sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }
    bool ok() const { return ok_; }

private:
    cpu_set_t before_;
    bool ok_ = false;
};

// The threads of this process now.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}
#endif

} // namespace

class TestParallel : public QObject {
    Q_OBJECT

#ifdef __linux__
    // The threads of the process before any test started one.
    int startThreads_ = 0;
#endif

private slots:
#ifdef __linux__
    void initTestCase() {
        startThreads_ = threadCount();
    }
#endif

    // A part that throws, on the calling thread or on a worker, lets the caller see its exception
    // once every other part has run to its end; of several, the first part's.
    void failureReachesTheCaller_data() {
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QString>("seen");
        QTest::newRow("the calling thread's part") << QList<int>{0} << QStringLiteral("part 0");
        QTest::newRow("a worker's part") << QList<int>{3} << QStringLiteral("part 3");
        QTest::newRow("the last worker's part") << QList<int>{5} << QStringLiteral("part 5");
        QTest::newRow("two workers, the first one's")
            << QList<int>{4, 2} << QStringLiteral("part 2");
        QTest::newRow("the caller and a worker") << QList<int>{1, 0} << QStringLiteral("part 0");
    }
    void failureReachesTheCaller() {
        QFETCH(QList<int>, failing);
        QFETCH(QString, seen);
        constexpr size_t parts = 6;
        std::atomic<int> ended{0};
        const QString text = escaped([&] {
            parallel::forEachPart(parts, [&](size_t part) {
                // The others are slower than the one that fails, so that they are still at work
                // when it throws.
                if (failing.contains(int(part)))
                    throw PartFailed(part);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        });
        QCOMPARE(text, seen);
        QCOMPARE(ended.load(), int(parts) - int(failing.size()));
    }

    // The range form used by the passes over a table.
    void rangeFailureReachesTheCaller() {
        const size_t n = 1'000'000;
        const QString text = escaped([&] {
            parallel::inParallel(n, 1, [&](size_t begin, size_t end) {
                if (begin <= n - 1 && n - 1 < end)
                    throw std::runtime_error("the last range");
            });
        });
        QCOMPARE(text, QStringLiteral("the last range"));
    }

    // Threads started one by one; a failure stays for join(), and a pool left without join()
    // waits for its threads instead of ending the program.
    void workersKeepTheirFailures() {
        std::atomic<int> ran{0};
        {
            parallel::Workers workers([&](size_t index) {
                ++ran;
                if (index == 1)
                    throw std::runtime_error("worker 1");
            });
            for (int i = 0; i < 3; ++i)
                workers.add();
            QCOMPARE(workers.size(), size_t(3));
            QCOMPARE(escaped([&] { workers.join(); }), QStringLiteral("worker 1"));
            QCOMPARE(ran.load(), 3);
            // Rethrown once.
            QCOMPARE(escaped([&] { workers.join(); }), QString());
        }
        {
            parallel::Workers unjoined(2, [](size_t) { throw std::runtime_error("dropped"); });
        }
    }

    // A process pinned to some cores shares its work out on those alone, the deflate included:
    // every part runs on a thread of its own, so the threads seen are the parts.
    void pinnedProcessUsesItsCores_data() {
        QTest::addColumn<int>("cores");
        QTest::newRow("one core") << 1;
        QTest::newRow("two cores") << 2;
        QTest::newRow("three cores") << 3;
    }
    void pinnedProcessUsesItsCores() {
#ifdef __linux__
        QFETCH(int, cores);
        if (int(std::thread::hardware_concurrency()) < cores)
            QSKIP("this machine has fewer cores");
        // A joined thread may still be listed for a moment after it ended, the longer the busier
        // the machine: the counts below start from the threads of the start alone.
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= startThreads_, 10000);
        const int before = startThreads_;
        const Pinned pinned(cores);
        QVERIFY(pinned.ok());
        QCOMPARE(parallel::usableCores(), size_t(cores));

        std::mutex mutex;
        std::set<std::thread::id> threads;
        parallel::inParallel(1'000'000, 1, [&](size_t, size_t) {
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        QCOMPARE(int(threads.size()), cores);
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= startThreads_, 10000);

        // The deflate's workers, counted while it writes: one per core, beside this thread.
        int most = 0;
        const QByteArray input(40 * platform::deflateBlockSize, 'x');
        platform::ParallelDeflater deflater(
            [&](const char*, qint64) { most = std::max(most, threadCount()); });
        for (qint64 at = 0; at < input.size(); at += platform::deflateBlockSize)
            deflater.write(input.constData() + at, platform::deflateBlockSize);
        deflater.finish();
        QCOMPARE(most - before, cores);
#else
        QSKIP("pinning a process to cores is tried on Linux");
#endif
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
