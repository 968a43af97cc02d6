// The floor start-up is measured against: a plain Qt table over the same budget file, newest first with a
// balance, nothing of the program's own. It reads the file whole, keeps each transaction's line offset,
// date and balance in cents, and makes a row's texts only when the view asks for them.
// Usage: floor_table FILE; with PURSELY_FIRST_PAINT_FD set it writes one byte there and ends once the
// list has painted rows, as the program does.
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

struct Row {
    quint32 offset;  // of the transaction's first line
    qint32 date;
    qint64 balance;  // cents, after this row
};

class FloorModel : public QAbstractTableModel {
  public:
    explicit FloorModel(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll();
        qsizetype at = 0;
        const auto nextLine = [&] {
            const qsizetype from = at, end = bytes_.indexOf('\n', at);
            at = end < 0 ? bytes_.size() : end + 1;
            return QByteArrayView(bytes_).sliced(from, at - from).trimmed();
        };
        nextLine();  // the version
        const QList<QByteArray> counts = nextLine().toByteArray().split(',');
        for (int c = counts.value(0).toInt() + counts.value(1).toInt(); c > 0; --c) nextLine();
        rows_.reserve(static_cast<std::size_t>(nextLine().toInt()));
        std::vector<qint64> cents;
        cents.reserve(rows_.capacity());
        while (at < bytes_.size()) {
            const quint32 offset = static_cast<quint32>(at);
            // date,"name",amount,payment,kind,splits: the name is skipped, the numbers read in place.
            const QByteArrayView line = nextLine();
            const char* p = line.data();
            const char* end = p + line.size();
            const qsizetype quote = line.indexOf('"', line.indexOf('"') + 1);
            if (line.isEmpty() || quote < 0) break;
            qint32 date = 0;
            std::from_chars(p, end, date);
            p = line.data() + quote + 2;
            double amount = 0;
            int payment = 0, kind = 0, splits = 0;
            p = std::from_chars(p, end, amount).ptr + 1;
            p = std::from_chars(p, end, payment).ptr + 1;
            p = std::from_chars(p, end, kind).ptr + 1;
            std::from_chars(p, end, splits);
            rows_.push_back({offset, date, 0});
            const qint64 c = qRound64(amount * 100);
            cents.push_back(kind == 1 || kind == 3 ? -c : c);
            for (; splits > 0; --splits) nextLine();
        }
        // Newest first, equal dates in file order; each balance counted from the oldest row.
        std::vector<qint32> order(rows_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<qint32>(i);
        std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return rows_[a].date > rows_[b].date; });
        std::vector<Row> sorted(rows_.size());
        qint64 balance = 0;
        for (std::size_t i = order.size(); i-- > 0;) {
            balance += cents[static_cast<std::size_t>(order[i])];
            sorted[i] = rows_[static_cast<std::size_t>(order[i])];
            sorted[i].balance = balance;
        }
        rows_.swap(sorted);
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(rows_.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        const Row& r = rows_[static_cast<std::size_t>(index.row())];
        if (index.column() == 5) return QString::number(static_cast<double>(r.balance) / 100, 'f', 2);
        const qsizetype end = bytes_.indexOf('\r', r.offset);
        const QList<QByteArray> f = fields(QByteArrayView(bytes_).sliced(r.offset, end - r.offset));
        switch (index.column()) {
        case 0: return QString::asprintf("%02d-%02d-%04d", r.date / 100 % 100, r.date % 100, r.date / 10000);
        case 1: return QString::fromLatin1(f.value(1));
        case 2: return QString::number(f.value(2).toDouble(), 'f', 2);
        case 3: return QString::fromLatin1(f.value(3));
        default: return QString::fromLatin1(f.value(4));
        }
    }

  private:
    static QList<QByteArray> fields(QByteArrayView line) {
        QList<QByteArray> out = line.toByteArray().split(',');
        for (QByteArray& f : out) f = f.trimmed().replace('"', "");
        return out;
    }
    QByteArray bytes_;
    std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FloorModel model(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    QTableView view;
    view.setModel(&model);
    view.resize(800, 578);
    struct PaintWatch : QObject {
        int fd = -1;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && fd >= 0)
                QTimer::singleShot(0, [fd = fd] {
                    const char done = '1';
                    [[maybe_unused]] const ssize_t n = ::write(fd, &done, 1);
                    ::_exit(0);
                });
            return false;
        }
    } watch;
    if (const char* fd = std::getenv("PURSELY_FIRST_PAINT_FD")) watch.fd = std::atoi(fd);
    view.viewport()->installEventFilter(&watch);
    view.show();
    return app.exec();
}
