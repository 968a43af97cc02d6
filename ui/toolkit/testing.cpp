// The test seam: scripted boxes and dialogs, open-window hooks, user actions through the real widgets.
#include <QAbstractButton>
#include <QAction>
#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleHints>
#include <QTreeWidget>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>
#include <deque>
#include <utility>

#include "ui/toolkit/input_blocking.h"
#include "ui/toolkit/keys.h"
#include "ui/toolkit/list_model.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/testing.h"
#include "ui/toolkit/scripting.h"
#include "ui/toolkit/widgets.h"

namespace tk::detail {

namespace {

struct Seam {
    bool scripting = false;
    std::deque<int> boxAnswers;
    std::deque<std::string> fileAnswers;
    std::deque<int> popupAnswers;
    std::vector<testing::MessageBoxRecord> boxes;
    std::vector<testing::FileDialogRecord> files;
    std::vector<std::vector<MenuEntry>> popups;
    std::vector<testing::ScreenPoint> popupPoints;
    std::vector<std::string> problems;
    std::vector<std::pair<std::string, std::function<void(Window)>>> hooks;
};

Seam& seam() {
    static Seam s;
    return s;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

bool seamMessageBox(std::string_view text, std::string_view caption, unsigned style, int& answer) {
    Seam& s = seam();
    testing::MessageBoxRecord rec;
    rec.text = std::string(text);
    rec.caption = std::string(caption);
    rec.style = style;
    bool scripted = !s.boxAnswers.empty();
    if (scripted) {
        answer = s.boxAnswers.front();
        s.boxAnswers.pop_front();
    } else {
        answer = IDCANCEL;
        s.problems.push_back("message box without a queued answer: " + quoted(text) + " caption " + quoted(caption));
    }
    rec.answer = answer;
    s.boxes.push_back(rec);
    return scripted;
}

bool seamFileDialog(bool save, std::string_view title, std::string_view initialFolder,
                    const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                    std::string& answer) {
    Seam& s = seam();
    testing::FileDialogRecord rec;
    rec.save = save;
    rec.title = std::string(title);
    rec.initialFolder = std::string(initialFolder);
    rec.defaultExtension = std::string(defaultExtension);
    rec.filters = filters;
    rec.flags = flags;
    bool scripted = !s.fileAnswers.empty();
    if (scripted) {
        answer = s.fileAnswers.front();
        s.fileAnswers.pop_front();
    } else {
        answer.clear();
        s.problems.push_back(std::string(save ? "save" : "open") +
                             " file dialog without a queued answer: " + quoted(title));
    }
    rec.answer = answer;
    s.files.push_back(rec);
    return scripted;
}

bool seamPopupMenu(const std::vector<MenuEntry>& entries, int x, int y, int& answer) {
    Seam& s = seam();
    s.popups.push_back(entries);
    s.popupPoints.push_back({x, y});
    if (s.popupAnswers.empty()) {
        answer = 0;
        s.problems.push_back("popup menu without a queued answer");
        return false;
    }
    answer = s.popupAnswers.front();
    s.popupAnswers.pop_front();
    return true;
}

void seamWindowShown(Window window) {
    auto wd = findData(window);
    if (!wd) return;
    Seam& s = seam();
    for (auto it = s.hooks.begin(); it != s.hooks.end(); ++it) {
        if (it->first == wd->title) {
            finishPendingWork();
            auto action = std::move(it->second);
            s.hooks.erase(it);
            action(window);
            return;
        }
    }
}

// The toolkit asks through these once the seam is linked; scripting itself starts with enableScripting.
// What each window painted last.
PaintRecord* seamPaintRecord(Window window, bool fresh) {
    static std::unordered_map<Window, PaintRecord> records;
    PaintRecord& r = records[window];
    if (fresh) r = PaintRecord{};
    return &r;
}

void installSeam() {
    SeamHooks& h = seamHooks();
    h.paintRecord = seamPaintRecord;
    h.messageBox = seamMessageBox;
    h.fileDialog = seamFileDialog;
    h.popupMenu = seamPopupMenu;
    h.windowShown = seamWindowShown;
}
[[maybe_unused]] const bool seamInstalled = (installSeam(), true);

}  // namespace

}  // namespace tk::detail

namespace tk::testing {

using namespace tk::detail;

void enableScripting() {
    installSeam();
    seam().scripting = true;
    seamHooks().scripting = true;
}

const std::vector<DesktopOpen>& desktopOpens() {
    return recordedDesktopOpens();
}

namespace {
std::function<void(const std::string&)>& problemReporter() {
    static std::function<void(const std::string&)> r;
    return r;
}
}  // namespace

std::function<void(const std::string&)> setProblemReporter(std::function<void(const std::string&)> report) {
    return std::exchange(problemReporter(), std::move(report));
}

std::vector<std::string> takeProblems() {
    std::vector<std::string> out = problems();
    Seam& s = seam();
    bool on = s.scripting;
    s = Seam{};
    s.scripting = on;
    detail::resetDesktopSeam();
    return out;
}

void reset() {
    // Taken first, so a problem the reporter hears of is reported once and not again at the next reset.
    std::vector<std::string> pending = takeProblems();
    if (problemReporter())
        for (const std::string& p : pending) problemReporter()(p);
}

void queueMessageBoxAnswer(int answer) {
    seam().boxAnswers.push_back(answer);
}
void queueFileDialogAnswer(std::string path) {
    seam().fileAnswers.push_back(std::move(path));
}
void queuePopupMenuAnswer(int command) {
    seam().popupAnswers.push_back(command);
}

const std::vector<MessageBoxRecord>& messageBoxes() {
    return seam().boxes;
}
const std::vector<FileDialogRecord>& fileDialogs() {
    return seam().files;
}
const std::vector<std::vector<MenuEntry>>& popupMenus() {
    return seam().popups;
}

const std::vector<ScreenPoint>& popupMenuPoints() {
    return seam().popupPoints;
}

std::vector<std::string> problems() {
    Seam& s = seam();
    std::vector<std::string> out = s.problems;
    for (int a : s.boxAnswers) out.push_back("message box answer " + std::to_string(a) + " left unused");
    for (auto& f : s.fileAnswers) out.push_back("file dialog answer \"" + f + "\" left unused");
    for (int a : s.popupAnswers) out.push_back("popup menu answer " + std::to_string(a) + " left unused");
    for (auto& h : s.hooks) out.push_back("no window \"" + h.first + "\" opened for its hook");
    return out;
}

void onWindowOpen(std::string title, std::function<void(Window)> action) {
    installSeam();
    seam().hooks.emplace_back(std::move(title), std::move(action));
}

Window findWindow(std::string_view title) {
    Window found = 0;
    for (auto& wd : allWindows())
        if (!wd->ended && wd->title == title) found = wd->handle;
    return found;
}

std::vector<Window> openWindows() {
    std::vector<Window> out;
    for (auto& wd : allWindows())
        if (!wd->ended) out.push_back(wd->handle);
    return out;
}

void pump() {
    if (!qApp) return;
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void destroyAllWindows() {
    for (auto& wd : allWindows()) wd->callback = nullptr;
    for (auto& wd : allWindows()) endDialog(wd->handle, 0);
    pump();
}

namespace {

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QPointF local(pos);
    QPointF global(w->mapToGlobal(pos));
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void clickAt(QWidget* w, QPoint pos) {
    sendMouse(w, QEvent::MouseButtonPress, pos);
    sendMouse(w, QEvent::MouseButtonRelease, pos);
}

void doubleClickAt(QWidget* w, QPoint pos) {
    sendMouse(w, QEvent::MouseButtonPress, pos);
    sendMouse(w, QEvent::MouseButtonRelease, pos);
    sendMouse(w, QEvent::MouseButtonDblClick, pos);
    sendMouse(w, QEvent::MouseButtonRelease, pos);
}

QWidget* widgetOf(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c ? c->widget.data() : nullptr;
}

void focusOn(QWidget* w) {
    if (w->window()->isVisible()) w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

void sendKey(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    // Key events go to the focus widget, as real ones do; the test named the control it focused.
    QWidget* target = QApplication::focusWidget() == w ? w : w;
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

void click(Window window, int id) {
    ControlData* c = findControl(window, id);
    if (!c || !c->widget) {
        seam().problems.push_back("click on missing control " + std::to_string(id));
        return;
    }
    QWidget* w = c->widget;
    if (!w->isEnabled() || w->isHidden() || inputBlocked(window)) {
        pumpStep();
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
    } else {
        clickAt(w, w->rect().center());
    }
    pumpStep();
}

void typeText(Window window, int id, std::string_view text) {
    QWidget* w = widgetOf(window, id);
    if (!w) {
        seam().problems.push_back("typing into missing control " + std::to_string(id));
        return;
    }
    focusOn(w);
    for (char ch : text) {
        QString s = toQt(std::string_view(&ch, 1));
        QChar q = s[0];
        int key = q.toUpper().unicode();
        if (ch == ' ') key = Qt::Key_Space;
        if (ControlData* c = findControl(window, id); !c || !c->widget) break;
        sendKey(w, key, Qt::NoModifier, s);
    }
    pumpStep();
}

void typeUtf8(Window window, int id, std::string_view utf8) {
    QWidget* w = widgetOf(window, id);
    if (!w) {
        seam().problems.push_back("typing into missing control " + std::to_string(id));
        return;
    }
    focusOn(w);
    QString all = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        QString s = all.mid(i, all[i].isHighSurrogate() && i + 1 < all.size() ? 2 : 1);
        i += s.size() - 1;
        if (ControlData* c = findControl(window, id); !c || !c->widget) break;
        int key = s.size() == 1 ? s[0].toUpper().unicode() : 0;
        if (s == " ") key = Qt::Key_Space;
        sendKey(w, key, Qt::NoModifier, s);
    }
    pumpStep();
}

void pasteUtf8(Window window, int id, std::string_view utf8) {
    QWidget* w = widgetOf(window, id);
    if (!w) {
        seam().problems.push_back("pasting into missing control " + std::to_string(id));
        return;
    }
    focusOn(w);
    QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->paste();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->paste();
    pumpStep();
}

void pressKey(Window window, int id, int virtualKey) {
    pressKey(window, id, virtualKey, 0);
}

void pressKey(Window window, int id, int virtualKey, int modifiers) {
    QWidget* w = id ? widgetOf(window, id) : QApplication::activePopupWidget();
    if (!w) {
        auto wd = findData(window);
        if (!wd) return;
        w = wd->dialog->focusWidget() ? wd->dialog->focusWidget() : wd->client;
    } else {
        focusOn(w);
    }
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (modifiers & FSHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & FCONTROL) mods |= Qt::ControlModifier;
    if (modifiers & FALT) mods |= Qt::AltModifier;
    if (virtualKey == VK_MENU || virtualKey == VK_SHIFT || virtualKey == VK_CONTROL) {
        const int key = virtualKey == VK_MENU ? Qt::Key_Alt : virtualKey == VK_SHIFT ? Qt::Key_Shift : Qt::Key_Control;
        const Qt::KeyboardModifier held = virtualKey == VK_MENU    ? Qt::AltModifier
                                          : virtualKey == VK_SHIFT ? Qt::ShiftModifier
                                                                   : Qt::ControlModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods | held);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &release);
        pumpStep();
        return;
    }
    int key = qtKeyOf(virtualKey);
    if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) key = Qt::Key_Backtab;
    if ((virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) || virtualKey == VK_DECIMAL)
        mods |= Qt::KeypadModifier;
    QString text;
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        ;  // no character with Ctrl or Alt held
    else if (virtualKey >= '0' && virtualKey <= '9')
        text = QChar(virtualKey);
    else if (virtualKey >= 'A' && virtualKey <= 'Z')
        text = QChar((mods & Qt::ShiftModifier) ? virtualKey : virtualKey + 32);
    else if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        text = QChar('0' + virtualKey - VK_NUMPAD0);
    else if (virtualKey == VK_DECIMAL || virtualKey == VK_OEM_PERIOD)
        text = ".";
    else if (virtualKey == 0x20)
        text = " ";
    else if (virtualKey == VK_BACK)
        text = "\b";
    else if (virtualKey == VK_RETURN)
        text = "\r";
    else if (virtualKey == VK_ESCAPE)
        text = QChar(0x1B);
    else if (virtualKey == VK_TAB)
        text = "\t";
    sendKey(w, key, mods, text);
    pumpStep();
}

ListLayout listLayout(Window window, int id) {
    ListLayout out;
    ControlData* c = findControl(window, id);
    if (!c || !c->table) return out;
    QTableView* t = c->table;
    t->ensurePolished();
    if (QLayout* l = t->layout()) l->activate();
    QCoreApplication::sendPostedEvents(t, QEvent::LayoutRequest);
    t->updateGeometry();
    out.vertical = t->verticalScrollBar()->isVisibleTo(t);
    out.horizontal = t->horizontalScrollBar()->isVisibleTo(t);
    out.rowHeight = t->verticalHeader()->defaultSectionSize();
    out.headerHeight = t->horizontalHeader()->isHidden() ? 0 : t->horizontalHeader()->height();
    out.clientHeight = t->height() - 2 * t->frameWidth();
    return out;
}

std::vector<std::string> fileDialogFilterTexts(const std::vector<FileFilter>& filters) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    applyFileFilters(dialog, filters);
    std::vector<std::string> out;
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < combo->count(); ++i) out.push_back(fromQt(combo->itemText(i)));
    return out;
}

bool fileDialogFilterMatches(const std::vector<FileFilter>& filters, int filter, std::string_view fileName) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    applyFileFilters(dialog, filters);
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!combo || !model || filter < 1 || filter > combo->count()) return false;
    // As the user's choice in the list does.
    combo->setCurrentIndex(filter - 1);
    emit combo->activated(filter - 1);
    return QDir::match(model->nameFilters(), toQt(fileName));
}

OpenMenu openMenu(Window window) {
    OpenMenu out;
    auto wd = findData(window);
    if (!wd || !wd->menuBar) return out;
    for (QAction* a : wd->menuBar->actions()) {
        QMenu* m = a->menu();
        if (!m || !m->isVisible()) continue;
        out.caption = fromQt(a->text());
        for (QAction* item : m->actions())
            if (!m->actionGeometry(item).isEmpty())
                out.shown.push_back(item->isSeparator() ? "" : fromQt(item->text()));
        break;
    }
    return out;
}

void chooseComboItem(Window window, int id, int position) {
    auto* cb = qobject_cast<QComboBox*>(widgetOf(window, id));
    if (!cb || position < 1 || position > cb->count()) {
        seam().problems.push_back("no item " + std::to_string(position) + " in combo box " + std::to_string(id));
        return;
    }
    if (!cb->isEnabled() || inputBlocked(window)) return;
    // What the drop-down does when the user picks an item.
    cb->setCurrentIndex(position - 1);
    emit cb->activated(position - 1);
    pumpStep();
}

static QPoint cellPoint(ControlData* c, int row, int column) {
    QModelIndex index = c->model->index(row - 1, std::max(column, 1) - 1);
    c->table->scrollTo(index);
    return c->table->visualRect(index).center();
}

void listClick(Window window, int id, int row, int column) {
    ControlData* c = findControl(window, id);
    if (!c || !c->table || row < 1 || row > c->model->rows()) {
        seam().problems.push_back("no row " + std::to_string(row) + " in list " + std::to_string(id));
        return;
    }
    focusOn(c->table);
    clickAt(c->table->viewport(), cellPoint(c, row, column));
    pumpStep();
}

void listDoubleClick(Window window, int id, int row) {
    ControlData* c = findControl(window, id);
    if (!c || !c->table || row < 1 || row > c->model->rows()) {
        seam().problems.push_back("no row " + std::to_string(row) + " in list " + std::to_string(id));
        return;
    }
    focusOn(c->table);
    doubleClickAt(c->table->viewport(), cellPoint(c, row, 1));
    pumpStep();
}

void listDoubleClickAcross(Window window, int id, int row, int column, int toRow, int toColumn) {
    ControlData* c = findControl(window, id);
    const auto inList = [c](int r, int col) {
        return r >= 1 && r <= c->model->rows() && col >= 1 && col <= c->model->columns();
    };
    if (!c || !c->table || !inList(row, column) || !inList(toRow, toColumn) ||
        std::abs(toRow - row) + std::abs(toColumn - column) != 1) {
        seam().problems.push_back("no neighbouring cells " + std::to_string(row) + "," + std::to_string(column) +
                                  " and " + std::to_string(toRow) + "," + std::to_string(toColumn) + " in list " +
                                  std::to_string(id));
        return;
    }
    focusOn(c->table);
    cellPoint(c, toRow, toColumn);  // both cells in view
    const QRect from = c->table->visualRect(c->model->index(row - 1, column - 1));
    const QRect to = c->table->visualRect(c->model->index(toRow - 1, toColumn - 1));
    QPoint first = from.center(), second = to.center();
    if (toColumn != column) {
        first.setX(toColumn > column ? from.right() - 1 : from.left() + 1);
        second.setX(toColumn > column ? to.left() + 1 : to.right() - 1);
    } else {
        first.setY(toRow > row ? from.bottom() - 1 : from.top() + 1);
        second.setY(toRow > row ? to.top() + 1 : to.bottom() - 1);
    }
    if ((second - first).manhattanLength() > QGuiApplication::styleHints()->mouseDoubleClickDistance()) {
        seam().problems.push_back("cells too far apart for a double click in list " + std::to_string(id));
        return;
    }
    QWidget* v = c->table->viewport();
    sendMouse(v, QEvent::MouseButtonPress, first);
    sendMouse(v, QEvent::MouseButtonRelease, first);
    sendMouse(v, QEvent::MouseButtonDblClick, second);
    sendMouse(v, QEvent::MouseButtonRelease, second);
    pumpStep();
}

void mouseDown(Window window, int x, int y) {
    auto wd = findData(window);
    if (!wd) return;
    clickAt(wd->client, QPoint(x, y));
    pumpStep();
}

void mouseDrag(Window window, int x, int y, int dx, int dy) {
    auto wd = findData(window);
    if (!wd) return;
    QWidget* w = wd->client;
    const QPoint from(x, y), to(x + dx, y + dy);
    // The pointer is where the button goes down, as a drag that reads it expects.
    QCursor::setPos(w->mapToGlobal(from));
    sendMouse(w, QEvent::MouseButtonPress, from);
    pumpStep();
    const QPointF global(w->mapToGlobal(to));
    QCursor::setPos(global.toPoint());
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    sendMouse(w, QEvent::MouseButtonRelease, to);
    pumpStep();
}

FrameLook frameLook(Window window) {
    FrameLook look;
    auto wd = findData(window);
    if (!wd || !wd->dialog) return look;
    const Qt::WindowFlags flags = wd->dialog->windowFlags();
    look.minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    look.maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    look.sizable = wd->dialog->minimumSize() != wd->dialog->maximumSize();
    return look;
}

void doubleClick(Window window, int x, int y) {
    auto wd = findData(window);
    if (!wd) return;
    doubleClickAt(wd->client, QPoint(x, y));
    pumpStep();
}

void closeBox(Window window) {
    auto wd = findData(window);
    if (!wd) return;
    wd->dialog->close();  // the close event, as the caption's box gives it
    pumpStep();
}

void activate(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->dialog) return;
    wd->dialog->activateWindow();
    pump();
}

bool isActive(Window window) {
    auto wd = findData(window);
    return wd && wd->dialog && wd->dialog->isActiveWindow();
}

void resizeWindow(Window window, int outerWidth, int outerHeight) {
    auto wd = findData(window);
    if (!wd) return;
    // Tried on every window, as a user would try: a fixed frame must hold its size by itself.
    QRect frame = wd->dialog->frameGeometry(), inner = wd->dialog->geometry();
    wd->dialog->resize(outerWidth - (frame.width() - inner.width()), outerHeight - (frame.height() - inner.height()));
    pumpStep();
}

void menuCommand(Window window, int command) {
    QAction* a = findMenuAction(window, command);
    if (!a) {
        seam().problems.push_back("no menu item with command " + std::to_string(command));
        return;
    }
    if (!a->isEnabled() || inputBlocked(window)) return;
    a->trigger();
    pumpStep();
}

PaintRecord paint(Window window) {
    auto wd = findData(window);
    if (!wd) return {};
    QImage img(wd->client->size(), QImage::Format_RGB32);
    wd->client->render(&img);
    if (!findData(window)) return {};
    const PaintRecord* r = detail::paintRecord(window);
    return r ? *r : PaintRecord{};
}

std::string listCellDrawn(Window window, int id, int row, int column) {
    return drawnCellText(findControl(window, id), row, column);
}

std::uint32_t pixelAt(Window window, int x, int y) {
    auto wd = findData(window);
    if (!wd) return 0;
    QImage img(wd->client->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    wd->client->render(&img);
    if (!img.rect().contains(x, y)) return 0;
    return img.pixel(x, y) & 0xFFFFFF;
}

std::vector<std::uint32_t> pixelBlock(Window window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> out;
    auto wd = findData(window);
    if (!wd || width <= 0 || height <= 0) return out;
    QImage img(wd->client->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    wd->client->render(&img);
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int r = y; r < y + height; ++r)
        for (int c = x; c < x + width; ++c) out.push_back(img.rect().contains(c, r) ? img.pixel(c, r) & 0xFFFFFF : 0);
    return out;
}

std::vector<std::uint32_t> screenBlock(Window window, int x, int y, int width, int height) {
    std::vector<std::uint32_t> out;
    auto wd = findData(window);
    if (!wd || width <= 0 || height <= 0) return out;
    QWidget* top = wd->client->window();
    QScreen* screen = top->screen();
    if (!screen) return out;
    const QPoint at = wd->client->mapTo(top, QPoint(x, y));
    const QImage img = screen->grabWindow(top->winId(), at.x(), at.y(), width, height).toImage();
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) out.push_back(img.rect().contains(c, r) ? img.pixel(c, r) & 0xFFFFFF : 0);
    return out;
}

bool grabWindow(Window window, const std::string& pngPath) {
    auto wd = findData(window);
    if (!wd) return false;
    QImage img(wd->dialog->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    wd->dialog->render(&img);
    return img.save(QString::fromLocal8Bit(pngPath.c_str()), "PNG");
}

static std::string roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton: return "push button";
    case QAccessible::RadioButton: return "radio button";
    case QAccessible::CheckBox: return "check box";
    case QAccessible::EditableText: return "text";
    case QAccessible::ComboBox: return "combo box";
    case QAccessible::Table: return "table";
    case QAccessible::Tree: return "tree";
    case QAccessible::StatusBar: return "status bar";
    case QAccessible::StaticText: return "label";
    case QAccessible::Graphic: return "image";
    default: return "other " + std::to_string(static_cast<int>(role));
    }
}

AccessibleLook accessibleLook(Window window, int id) {
    QWidget* w = widgetOf(window, id);
    QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    if (!a) return {"(none)", "(none)"};
    return {fromQt(a->text(QAccessible::Name)), roleName(a->role())};
}

std::string accessibleCellName(Window window, int id, int row, int column) {
    QWidget* w = widgetOf(window, id);
    QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    QAccessibleTableInterface* table = a ? a->tableInterface() : nullptr;
    QAccessibleInterface* cell = table ? table->cellAt(row - 1, column - 1) : nullptr;
    return cell ? fromQt(cell->text(QAccessible::Name)) : std::string("(none)");
}

std::string selectedTextShown(Window window, int id) {
    QWidget* w = widgetOf(window, id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return fromQt(e->selectedText());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return fromQt(p->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'));
    return {};
}

std::string treeItemToolTip(Window window, int id, TreeItem item) {
    ControlData* c = findControl(window, id);
    if (!c || !c->tree) return {};
    auto it = c->treeItems.find(item);
    return it == c->treeItems.end() ? std::string() : fromQt(it->second->toolTip(0));
}

void treeColumnWidth(Window window, int id, int& column, int& viewport) {
    column = viewport = 0;
    ControlData* c = findControl(window, id);
    if (!c || !c->tree) return;
    c->tree->doItemsLayout();
    column = c->tree->header()->sectionSize(0);
    viewport = c->tree->viewport()->width();
}

void useDarkPalette(bool dark) {
    if (!dark) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x23, 0x23, 0x23), text(0xE8, 0xE8, 0xE8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    p.setColor(QPalette::Dark, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Shadow, Qt::black);
    QApplication::setPalette(p);
}

void useGreyInactiveSelection(bool grey) {
    QPalette p = QApplication::style()->standardPalette();
    if (grey) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    }
    QApplication::setPalette(p);
}

std::vector<std::uint32_t> buttonImagePixels(Window window, int id, int scale) {
    std::vector<std::uint32_t> out;
    auto* b = qobject_cast<QAbstractButton*>(widgetOf(window, id));
    if (!b || b->icon().isNull()) return out;
    const QImage img =
        b->icon().pixmap(b->iconSize(), static_cast<qreal>(scale)).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) out.push_back(img.pixel(x, y) & 0xFFFFFF);
    return out;
}

ControlColours controlColours(Window window, int id) {
    QWidget* w = widgetOf(window, id);
    if (!w) return {};
    const QPalette& p = w->palette();
    const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
    return {p.color(box ? QPalette::Text : QPalette::WindowText).rgb() & 0xFFFFFFu,
            p.color(box ? QPalette::Base : QPalette::Window).rgb() & 0xFFFFFFu};
}

}  // namespace tk::testing
