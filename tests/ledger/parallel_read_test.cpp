// The budget reader on several cores against the single pass: the same ledger and the same repairs for
// the fuzz corpus, for generated files and for damaged copies of them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ledger/budget_writer.h"
#include "ledger/ledger.h"
#include "tests/support/files.h"
#include "tools/budget_generator.h"

namespace {

// Pieces of a few hundred bytes, so even small files are cut in many places.
ParallelReading eager() {
    ParallelReading p;
    p.minTransactions = 1;
    p.minPieceBytes = 200;
    p.maxPieces = 7;
    p.threads = 3;  // in pieces on a machine of any size
    return p;
}

ParallelReading never() {
    ParallelReading p;
    p.enabled = false;
    return p;
}

struct Read {
    LedgerState state;
    ReadReport report;
};

Read readWith(const ParallelReading& settings, const std::string& bytes) {
    setParallelReadingForTesting(settings);
    Read r;
    r.report = readBudgetBuffer(r.state, bytes);
    setParallelReadingForTesting(ParallelReading{});
    return r;
}

void expectSameCategories(const Array1<CategoryRecord>& a, const Array1<CategoryRecord>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int i = 1; i <= a.size(); ++i) {
        EXPECT_EQ(a(i).name.raw(), b(i).name.raw());
        EXPECT_EQ(a(i).id, b(i).id);
        EXPECT_EQ(a(i).goal, b(i).goal);
        EXPECT_EQ(a(i).essential, b(i).essential);
        EXPECT_EQ(a(i).fixed, b(i).fixed);
        EXPECT_EQ(a(i).automatic, b(i).automatic);
    }
}

void expectSameRead(const Read& a, const Read& b) {
    EXPECT_EQ(a.report.repairs, b.report.repairs);
    EXPECT_EQ(a.report.repairCount, b.report.repairCount);
    EXPECT_EQ(a.report.versionDiffers, b.report.versionDiffers);
    EXPECT_EQ(a.state.expenseCount, b.state.expenseCount);
    EXPECT_EQ(a.state.incomeCount, b.state.incomeCount);
    expectSameCategories(a.state.expenseCategories, b.state.expenseCategories);
    expectSameCategories(a.state.incomeCategories, b.state.incomeCategories);
    ASSERT_EQ(a.state.transactionCount, b.state.transactionCount);
    ASSERT_EQ(a.state.transactions.size(), b.state.transactions.size());
    for (int i = 1; i <= a.state.transactions.size(); ++i) {
        const TransactionRecord& x = a.state.transactions(i);
        const TransactionRecord& y = b.state.transactions(i);
        ASSERT_EQ(x.date, y.date) << "transaction " << i;
        ASSERT_EQ(x.name.raw(), y.name.raw()) << "transaction " << i;
        ASSERT_EQ(std::memcmp(&x.amount, &y.amount, sizeof x.amount), 0) << "transaction " << i;
        ASSERT_EQ(x.payment, y.payment) << "transaction " << i;
        ASSERT_EQ(x.kind, y.kind) << "transaction " << i;
        ASSERT_EQ(x.splitCount, y.splitCount) << "transaction " << i;
        ASSERT_EQ(x.splitCategory, y.splitCategory) << "transaction " << i;
        ASSERT_EQ(std::memcmp(x.splitAmount.data(), y.splitAmount.data(), sizeof x.splitAmount), 0)
            << "transaction " << i;
    }
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string generated(int count, std::uint32_t seed) {
    GeneratorOptions o;
    o.transactions = count;
    o.seed = seed;
    return budgetFileBytes(generateLedger(o));
}

TEST(ParallelRead, TheCorpusReadsAsInOnePass) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PURSELY_BUDGET_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = fileBytes(entry.path());
        expectSameRead(readWith(eager(), bytes), readWith(never(), bytes));
        ++files;
    }
    EXPECT_GE(files, 4);
}

TEST(ParallelRead, CleanFilesTakeTheParallelPathAndReadTheSame) {
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? (lineEnd[1] ? "CR LF" : "CR") : "LF");
        std::string bytes = generated(3000, 11);
        if (std::string(lineEnd) == "\n") std::erase(bytes, '\r');
        if (std::string(lineEnd) == "\r") std::erase(bytes, '\n');
        const long long before = parallelReadsForTesting();
        const Read parallel = readWith(eager(), bytes);
        EXPECT_EQ(parallelReadsForTesting(), before + 1) << "the file was read in pieces";
        EXPECT_TRUE(parallel.report.repairs.empty());
        expectSameRead(parallel, readWith(never(), bytes));
    }
}

// Damage that moves fields, cuts records or needs repairs: the parallel reader must notice every one (and
// leave it to the single pass) or read exactly the same.
TEST(ParallelRead, DamagedFilesReadAsInOnePass) {
    const std::string clean = generated(1500, 23);
    const std::size_t body = clean.find("\r\n", clean.find("\r\n") + 2);
    std::mt19937 random(99);
    auto at = [&] { return body + random() % (clean.size() - body); };
    const std::vector<std::string> inserts = {"\"", ",",    "\r\n",        "\n",    " ",     "\t",   "\x1a",
                                              "-1", "9,\"", "\"x\r\n1,\"", "300,1", "12 34", "&H10", "1e999"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes = clean;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
            case 0: bytes.insert(at() % bytes.size(), inserts[random() % inserts.size()]); break;
            case 1: bytes.erase(at() % bytes.size(), 1 + random() % 40); break;
            case 2: bytes.resize(at() % bytes.size()); break;
            default: bytes[at() % bytes.size()] = static_cast<char>(random() % 256); break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameRead(readWith(eager(), bytes), readWith(never(), bytes));
    }
    // The transaction count said wrong, both ways.
    for (const char* count : {"1499", "1501", "100000"}) {
        std::string bytes = clean;
        const std::size_t line = bytes.find("\r\n1500\r\n");
        ASSERT_NE(line, std::string::npos);
        bytes.replace(line + 2, 4, count);
        SCOPED_TRACE(count);
        expectSameRead(readWith(eager(), bytes), readWith(never(), bytes));
    }
}

// A file of many megabytes is loaded in pieces on several threads; what it reads must be what its bytes
// read as one buffer. Blanks before each transaction spread the transactions over every piece.
TEST(ParallelRead, BigFilesLoadedInPiecesReadAsTheirBytes) {
    const std::string clean = generated(3000, 8);
    std::string bytes;
    std::size_t line = 0;
    int lines = 0;
    while (line < clean.size()) {
        const std::size_t next = clean.find('\n', line);
        const std::size_t end = next == std::string::npos ? clean.size() : next + 1;
        if (lines++ > 40) bytes.append(3000, ' ');
        bytes.append(clean, line, end - line);
        line = end;
    }
    ASSERT_GT(bytes.size(), std::size_t{9} << 20);
    // A folder of its own: other copies of this suite may run at the same time.
    const ScratchFolder scratch("pursely-parallel");
    const std::string path = scratch.path() + "/pursely-big-read.bgt";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    LedgerState fromFile;
    const ReadReport report = readBudgetFile(fromFile, path);
    ASSERT_TRUE(report.opened) << report.error;
    Read fromFileRead{std::move(fromFile), report};
    expectSameRead(fromFileRead, readWith(ParallelReading{}, bytes));
    EXPECT_EQ(fromFileRead.state.transactionCount, 3000);
}

// A big file read from disk on many threads drops each piece's pages once it is read. Damage near the end
// is found only after most pieces were read: the single pass that then reads the file must still see all
// of it, and the check of the last line end must see the last line.
TEST(ParallelRead, BigFilesReadFromDiskReadAsInOnePass) {
    const std::string clean = generated(200000, 31);
    ASSERT_GT(clean.size(), std::size_t{9} << 20);
    // A name longer than a record holds is cut, a repair.
    auto longName = [&](std::size_t quote) { return std::string(clean).insert(quote + 2, 45, 'x'); };
    const std::size_t lastName = clean.rfind(",\"");
    const std::size_t middleName = clean.find(",\"", clean.size() / 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool parallel;
    };
    const std::vector<Case> cases = {
        {"clean", clean, true},
        {"a repair in the last transaction", longName(lastName), true},
        {"a repair in the middle", longName(middleName), true},
        // The fields after it shift: the pieces from there on are read again by the single pass.
        {"a field more in the middle", std::string(clean).insert(middleName + 1, "7,"), false},
        {"no line end at the end", clean.substr(0, clean.size() - 2), true},
        {"blanks after the last line", clean + "  \t ", true},
        {"bytes after a Ctrl-Z", clean + "\x1a" + "junk", true},
    };
    // A folder of its own: other copies of this suite may run at the same time.
    const ScratchFolder scratch("pursely-parallel");
    const std::string path = scratch.path() + "/pursely-big-parallel.bgt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        setParallelReadingForTesting(eager());
        const long long before = parallelReadsForTesting();
        LedgerState fromFile;
        const ReadReport report = readBudgetFile(fromFile, path);
        const bool tookParallel = parallelReadsForTesting() > before;
        setParallelReadingForTesting(ParallelReading{});
        ASSERT_TRUE(report.opened) << report.error;
        EXPECT_EQ(tookParallel, c.parallel);
        expectSameRead(Read{std::move(fromFile), report}, readWith(never(), c.bytes));
    }
}

// A thread the system will not start (a process limit, low memory) leaves the read to the single pass,
// whether no thread starts or some do; nothing is thrown.
TEST(ParallelRead, AThreadThatCannotStartLeavesTheReadToTheSinglePass) {
    const std::string clean = generated(200000, 17);
    // A folder of its own: other copies of this suite may run at the same time.
    const ScratchFolder scratch("pursely-parallel");
    const std::string path = scratch.path() + "/pursely-no-threads.bgt";
    {
        std::ofstream out(path, std::ios::binary);
        out << clean;
    }
    const Read single = readWith(never(), clean);
    for (int startsBeforeFailing : {0, 1, 2}) {
        SCOPED_TRACE("thread starts before the failures: " + std::to_string(startsBeforeFailing));
        setParallelReadingForTesting(eager());
        setThreadStartFaultForTesting(startsBeforeFailing);
        const long long before = parallelReadsForTesting();
        Read fromFile;
        EXPECT_NO_THROW(fromFile.report = readBudgetFile(fromFile.state, path));
        Read fromBytes;
        EXPECT_NO_THROW(fromBytes.report = readBudgetBuffer(fromBytes.state, clean));
        setThreadStartFaultForTesting(-1);
        setParallelReadingForTesting(ParallelReading{});
        EXPECT_EQ(parallelReadsForTesting(), before) << "a read went on with fewer threads than it started";
        ASSERT_TRUE(fromFile.report.opened) << fromFile.report.error;
        expectSameRead(fromFile, single);
        expectSameRead(fromBytes, single);
    }
}

// A big ledger is formatted in chunks on several threads: the bytes are the single thread's, whether
// every helper starts or none does, and a disk that fills up midway fails the save as it always did.
TEST(ParallelWrite, ChunksGiveTheSingleThreadsBytes) {
    GeneratorOptions o;
    o.transactions = 120000;
    o.seed = 3;
    const LedgerState ledger = generateLedger(o);
    setThreadStartFaultForTesting(0);
    const std::string single = budgetFileBytes(ledger);
    setThreadStartFaultForTesting(-1);
    for (unsigned threads : {2u, 5u}) {
        ParallelReading p;
        p.threads = threads;
        setParallelReadingForTesting(p);
        EXPECT_TRUE(budgetFileBytes(ledger) == single) << threads << " threads";
        // A sink slow to take its first piece, as a disk may be: nothing may overtake it.
        std::string slow;
        std::atomic<bool> first{true};
        ledger_detail::formatBudgetFile(ledger, [&](const char* data, std::size_t n) {
            if (first.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            slow.append(data, n);
            return true;
        });
        EXPECT_TRUE(slow == single) << threads << " threads, a slow first write";
        setThreadStartFaultForTesting(1);
        EXPECT_TRUE(budgetFileBytes(ledger) == single) << "a helper that did not start, of " << threads;
        setThreadStartFaultForTesting(-1);
        setParallelReadingForTesting(ParallelReading{});
    }
    // A folder of its own: other copies of this suite may run at the same time.
    const ScratchFolder scratch("pursely-parallel");
    const std::string path = scratch.path() + "/pursely-chunked-save.bgt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "old";
    }
    LedgerState st = ledger;
    st.dirty = 1;
    ParallelReading p;
    p.threads = 4;
    setParallelReadingForTesting(p);
    setWriteFaultForTesting(static_cast<long long>(single.size() / 2));
    const WriteResult failed = writeBudgetFile(st, path);
    setWriteFaultForTesting(-1);
    EXPECT_EQ(fileBytes(path), "old");
    EXPECT_EQ(st.dirty, 1);
    const WriteResult saved = writeBudgetFile(st, path);
    setParallelReadingForTesting(ParallelReading{});
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.reason.find("Disk full"), std::string::npos) << failed.reason;
    ASSERT_TRUE(saved.ok) << saved.reason;
    EXPECT_TRUE(fileBytes(path) == single);
}

TEST(ParallelRead, ReadingLeavesRoomForAddedTransactions) {
    LedgerState st;
    readBudgetBuffer(st, generated(2000, 5));
    const TransactionRecord* before = st.transactions.raw().data();
    TransactionRecord t;
    t.date = 20300101;
    appendTransaction(st, t);
    EXPECT_EQ(st.transactions.raw().data(), before) << "the first Add copied every record";
}

}  // namespace
