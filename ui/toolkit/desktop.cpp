// Addresses handed to the desktop (mail program, browser), and the busy pointer shown meanwhile.
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/scripting.h"

namespace tk {

namespace {

std::vector<detail::DesktopOpenRecord>& opens() {
    static std::vector<detail::DesktopOpenRecord> list;
    return list;
}

bool busyShown() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Takes the busy pointer away at the next pointer movement, as the hourglass goes once the pointer moves on.
class BusyUntilMoved : public QObject {
  public:
    explicit BusyUntilMoved(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) detail::endBusyCursor();
        return false;
    }
};

BusyUntilMoved* busyWatcher = nullptr;

}  // namespace

namespace detail {

void endBusyCursor() {
    if (!busyWatcher) return;
    busyWatcher->deleteLater();
    qApp->removeEventFilter(busyWatcher);
    busyWatcher = nullptr;
    QApplication::restoreOverrideCursor();
}

void resetDesktopSeam() {
    opens().clear();
    endBusyCursor();
}

const std::vector<DesktopOpenRecord>& recordedDesktopOpens() {
    return opens();
}

}  // namespace detail

void showBusyCursor() {
    if (!qApp || busyWatcher) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busyWatcher = new BusyUntilMoved(qApp);
}

bool openWithDesktop(std::string_view target, ShowMode mode) {
    if (detail::scripting()) {
        opens().push_back({std::string(target), mode, busyShown()});
        return true;
    }
    // The desktop decides how the program it starts shows itself; the mode has no say here.
    return QDesktopServices::openUrl(QUrl(detail::toQt(target)));
}

}  // namespace tk
