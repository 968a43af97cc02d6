// Menus, accelerators, message boxes and file dialogs.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "ui/toolkit/registry.h"
#include "ui/toolkit/scripting.h"
#include "ui/toolkit/widgets.h"
#include "ui/toolkit/windows.h"

namespace tk {

using namespace detail;

namespace {

// Menus are kept as plain records under numeric handles, and Qt menus are built from them: a
// window's bar is filled again whenever its menu, or a submenu reached from it, changes, while a
// popup is built for each call. A choice in a bar is posted to the window as a command; a choice
// in a popup is returned to the caller. Message boxes and file dialogs translate Win32 style flags
// into Qt settings and the outcome back into Win32 answers or a path. While scripting is on,
// popups, boxes and file dialogs take their answers from the script instead of being shown.
struct MenuData {
    bool bar = false;
    // An item is a separator, a submenu or a command, and readers test in that order: command
    // counts only when separator is false and submenu is 0.
    struct Item {
        std::string caption;
        int command = 0;
        Menu submenu = 0;
        bool separator = false;
    };
    std::vector<Item> items;
};

std::map<Menu, MenuData>& menus() {
    // Built on first use, so it is ready even for a call made while other globals are still being
    // initialised.
    static std::map<Menu, MenuData> m;
    return m;
}
// Starts at 1 because 0 means no menu, both in an item's submenu and in a window's menu.
Menu nextMenu = 1;

// Adds the menu's items to a QMenu or a QMenuBar; the casts below pick the right one. With window
// 0 the actions are connected to nothing, which suits trackPopupMenu, as it reads the choice from
// exec. The depth limit ends the recursion however deeply menus are nested.
void fillQtMenu(QWidget* target, Menu menu, Window window, int depth) {
    auto it = menus().find(menu);
    if (it == menus().end() || depth > 16) return;
    for (const MenuData::Item& item : it->second.items) {
        if (item.separator) {
            if (auto* m = qobject_cast<QMenu*>(target))
                m->addSeparator();
            else if (auto* b = qobject_cast<QMenuBar*>(target))
                b->addSeparator();
            continue;
        }
        QString caption = toQt(item.caption);
        if (item.submenu) {
            // The submenu is a child of its target and is deleted with it. Clearing a bar does not
            // delete such children, so rebuildBar removes them itself.
            auto* sub = new QMenu(caption, target);
            sub->setSeparatorsCollapsible(false);  // a separator at the end shows, as the menu has it
            fillQtMenu(sub, item.submenu, window, depth + 1);
            if (auto* m = qobject_cast<QMenu*>(target))
                m->addMenu(sub);
            else if (auto* b = qobject_cast<QMenuBar*>(target))
                b->addMenu(sub);
            continue;
        }
        auto* action = new QAction(caption, target);
        // findMenuAction and trackPopupMenu read the command back from here.
        action->setData(item.command);
        int cmd = item.command;
        if (window) {
            // The handler holds the window's handle and the command by value, so it keeps no
            // pointer to a window that may be gone. With the action as context, the connection
            // ends when the action does.
            QObject::connect(action, &QAction::triggered, action, [window, cmd] {
                // After the menu has closed, as a chosen menu item's command arrives.
                postCommand(window, cmd, BN_CLICKED);
            });
        }
        target->addAction(action);
    }
}

// A menu counts as containing itself. So menuChanged also finds windows whose bar is the changed
// menu, and appendSubmenu also refuses to put a menu into itself.
bool contains(Menu menu, Menu wanted, int depth = 0) {
    if (menu == wanted) return true;
    auto it = menus().find(menu);
    if (it == menus().end() || depth > 16) return false;
    for (auto& item : it->second.items)
        if (item.submenu && contains(item.submenu, wanted, depth + 1)) return true;
    return false;
}

void rebuildBar(WindowData& wd) {
    if (!wd.menu) return;
    // A bar not yet made counts as height 0, so its first build enlarges the window; later builds
    // touch the window only if the bar's height changes.
    int oldH = wd.menuBar ? wd.menuBar->height() : 0;
    if (!wd.menuBar) {
        wd.menuBar = new QMenuBar(wd.dialog);
        // Keeps the bar inside the window on platforms that would move it to a shared system bar;
        // the geometry below counts on its height being here.
        wd.menuBar->setNativeMenuBar(false);
    }
    wd.menuBar->clear();
    // Submenus from the last build survive clear(). They are deleted later, not at once, because
    // an immediate delete would change the list of children while this loop walks it.
    for (QObject* child : wd.menuBar->children())
        if (qobject_cast<QMenu*>(child)) child->deleteLater();
    fillQtMenu(wd.menuBar, wd.menu, wd.handle, 0);
    int h = wd.menuBar->sizeHint().height();
    const int b = wd.border;
    wd.menuBar->setGeometry(b, b, wd.clientWidth, h);
    wd.menuBar->show();
    if (h != oldH) {
        // The bar lies outside the client area: the window grows by its height.
        wd.client->move(b, b + h);
        // A client of 300 by 200 with border 1 and a bar 22 high needs 302 by 224. A window with a
        // sizing frame is only resized, so the user can still change it; the others have that size
        // fixed.
        if (wd.style & WS_THICKFRAME)
            wd.dialog->resize(wd.clientWidth + 2 * b, wd.clientHeight + h + 2 * b);
        else
            wd.dialog->setFixedSize(wd.clientWidth + 2 * b, wd.clientHeight + h + 2 * b);
        // Recentred for its new height only until it is first shown; after that it stays where it
        // is.
        if (!wd.shown) centreInWorkArea(wd);
    }
}

// Each change to an attached menu refills the whole bar, so a menu completed before attachMenu is
// built just once.
void menuChanged(Menu menu) {
    for (auto& wd : allWindows())
        if (wd->menu && contains(wd->menu, menu)) rebuildBar(*wd);
}

// Copies the menu into a tree of entries that later changes do not affect. A separator comes out
// with an empty caption and command 0, a submenu with command 0 and its own entries as children.
std::vector<MenuEntry> entriesOf(Menu menu, int depth) {
    std::vector<MenuEntry> out;
    auto it = menus().find(menu);
    if (it == menus().end() || depth > 16) return out;
    for (auto& item : it->second.items) {
        MenuEntry e;
        if (!item.separator) e.caption = item.caption;
        e.command = item.submenu ? 0 : item.command;
        if (item.submenu) e.children = entriesOf(item.submenu, depth + 1);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

QAction* detail::findMenuAction(Window window, int command) {
    auto wd = findData(window);
    if (!wd || !wd->menuBar) return nullptr;
    // The search goes down into the submenus too. Data must be valid because an action without any
    // would read as 0 and match command 0.
    for (QAction* a : wd->menuBar->findChildren<QAction*>())
        if (!a->menu() && !a->isSeparator() && a->data().isValid() && a->data().toInt() == command) return a;
    return nullptr;
}

bool detail::openMenuBar(Window window) {
    auto wd = findData(window);
    if (!wd || !wd->menuBar || !wd->menuBar->isVisible()) return false;
    for (QAction* a : wd->menuBar->actions()) {
        if (!a->menu() || !a->isVisible() || !a->isEnabled()) continue;
        // Noted before the bar takes the focus. If the bar already has it, the widget remembered
        // earlier is kept instead of being replaced by the bar.
        if (QWidget* f = QApplication::focusWidget(); f && f != wd->menuBar) wd->focusBeforeMenu = f;
        wd->menuBar->setFocus(Qt::MenuBarFocusReason);
        wd->menuBar->setActiveAction(a);
        return true;
    }
    return false;
}

Menu createMenuBar() {
    Menu m = nextMenu++;
    menus()[m].bar = true;
    return m;
}

Menu createPopupMenu() {
    Menu m = nextMenu++;
    menus()[m].bar = false;
    return m;
}

void appendMenuItem(Menu menu, std::string_view caption, int command) {
    auto it = menus().find(menu);
    if (it == menus().end()) return;
    it->second.items.push_back({std::string(caption), command, 0, false});
    menuChanged(menu);
}

void appendMenuSeparator(Menu menu) {
    auto it = menus().find(menu);
    if (it == menus().end()) return;
    it->second.items.push_back({std::string(), 0, 0, true});
    menuChanged(menu);
}

void appendSubmenu(Menu menu, Menu popup, std::string_view caption) {
    auto it = menus().find(menu);
    // Refuses a popup that already leads back to this menu, since that would close a loop. If B
    // hangs under A, appending A to B is refused because contains(A, B) is true.
    if (it == menus().end() || !menus().count(popup) || contains(popup, menu)) return;
    it->second.items.push_back({std::string(caption), 0, popup, false});
    menuChanged(menu);
}

void attachMenu(Window window, Menu bar) {
    auto wd = findData(window);
    if (!wd || !menus().count(bar)) return;
    wd->menu = bar;
    // A bar the window already has is reused, so swapping menus changes the window's size only by
    // the difference in bar height.
    rebuildBar(*wd);
}

int trackPopupMenu(Window window, Menu popup, int x, int y) {
    if (!menus().count(popup)) return 0;
    auto wd = findData(window);
    QMenu menu(wd ? wd->dialog : nullptr);
    menu.setSeparatorsCollapsible(false);
    // Window 0 is passed even when the owner is known; otherwise a choice would be posted as a
    // command as well as returned.
    fillQtMenu(&menu, popup, 0, 0);
    if (scripting()) {
        int answer = 0;
        // A popup the script leaves unanswered gives 0, the same as one dismissed without a
        // choice.
        if (scriptedPopupMenu(entriesOf(popup, 0), x, y, answer)) return answer;
        return 0;
    }
    QAction* chosen = menu.exec(QPoint(x, y));
    return chosen && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

std::vector<MenuEntry> menuEntries(Menu menu) {
    return entriesOf(menu, 0);
}

Menu windowMenu(Window window) {
    auto wd = findData(window);
    return wd ? wd->menu : 0;
}

void setAccelerators(Window window, const std::vector<Accelerator>& table) {
    auto wd = findData(window);
    if (wd) wd->accelerators = table;
}

// ---- Message boxes -------------------------------------------------------------------------------------

void detail::LetterAnswerBox::keyPressEvent(QKeyEvent* e) {
    // Lets a plain letter press a button, as Y does for a button with the shortcut Alt+Y. Shift is
    // not among the modifiers tested, so a capital works too; with Alt, Ctrl or Meta held the key
    // goes to the base class.
    if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        const int key = e->key();
        for (QAbstractButton* button : buttons()) {
            const QKeySequence shortcut = button->shortcut();
            // Only the key of the shortcut is compared, without its modifiers. Buttons that have
            // no shortcut or are disabled are passed over.
            if (key != 0 && !shortcut.isEmpty() && key == static_cast<int>(shortcut[0].key()) && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QMessageBox::keyPressEvent(e);
}

int messageBox(Window owner, std::string_view text, std::string_view caption, unsigned style) {
    // This answer stands if the script gives none.
    int answer = IDCANCEL;
    if (scripting()) {
        scriptedMessageBox(text, caption, style, answer);
        return answer;
    }
    auto wd = findData(owner);
    LetterAnswerBox box(wd ? wd->dialog : nullptr);
    box.setWindowTitle(toQt(caption));
    box.setText(toQt(text));
    // Otherwise Qt would guess the format, and a text containing tags could be drawn as rich text.
    box.setTextFormat(Qt::PlainText);
    // A screen reader reads the question as the box opens, not only its caption.
    box.setAccessibleDescription(toQt(text).replace("\r\n", "\n"));
    // The second hex digit of the style picks the icon and the lowest one the buttons. With the
    // Win32 values, 0x24 splits into 0x20, the question icon, and 4, Yes and No.
    switch (style & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (style & 0xF) {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    // No escape button is named for this style, so Qt picks one, or none, by its own rules.
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
    // Any other style gets a lone OK button, which Escape then presses as well.
    default:
        buttons = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    }
    box.setStandardButtons(buttons);
    if (escape != QMessageBox::NoButton) box.setEscapeButton(escape);
    box.setDefaultButton(static_cast<QMessageBox::StandardButton>(
        (style & 0xF) == MB_YESNO || (style & 0xF) == MB_YESNOCANCEL ? QMessageBox::Yes : QMessageBox::Ok));
    // A busy cursor set by the program would otherwise stay over the box. Overrides are stacked,
    // so each needs its restore after exec, and that brings the earlier cursor back.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    int r = box.exec();
    QGuiApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel and any other result end here; a box with only OK still answers IDOK, because it
    // offers no cancelling.
    default: return (style & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }
}

// ---- File dialogs --------------------------------------------------------------------------------------

// The dialog filters by each pair's pattern ("*.*" meaning every file, as "*" does here) and shows each
// pair's name as given, "All Files (*.*)" included.
void detail::applyFileFilters(QFileDialog& dialog, const std::vector<FileFilter>& filters) {
    if (filters.empty()) return;
    QStringList parts;
    for (const FileFilter& f : filters) {
        QString pattern = toQt(f.pattern);
        // Qt separates patterns with spaces, so "*.txt;*.log" becomes "*.txt *.log".
        pattern.replace(';', ' ');
        pattern.replace("*.*", "*");
        QString name = toQt(f.name);
        // Qt takes the pattern from the parentheses, so the name's own last pair is cut off first:
        // "All Files (*.*)" with "*.*" is handed over as "All Files (*)".
        if (name.contains('(')) name = name.left(static_cast<int>(name.lastIndexOf('('))).trimmed();
        // Both values go into one arg call, so a "%2" inside a name is not mistaken for a
        // placeholder.
        parts << QString("%1 (%2)").arg(name, pattern);
    }
    // This fills the type box in the order of the filters. The renaming below depends on it, as it
    // pairs entry i with filter i.
    dialog.setNameFilters(parts);
    // The dialog keeps filtering by its own list; only the texts the user reads are the given ones.
    if (auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo"))
        for (int i = 0; i < combo->count() && i < static_cast<int>(filters.size()); ++i)
            combo->setItemText(i, toQt(filters[static_cast<std::size_t>(i)].name));
}

// Serves both opening and saving. An empty result means that nothing was chosen.
static std::string runFileDialog(bool save, Window owner, std::string_view title, std::string_view initialFolder,
                                 const std::vector<FileFilter>& filters, std::string_view defaultExtension,
                                 unsigned flags) {
    std::string answer;
    if (scripting()) {
        scriptedFileDialog(save, title, initialFolder, filters, defaultExtension, flags, answer);
        return answer;
    }
    auto wd = findData(owner);
    QFileDialog dlg(wd ? wd->dialog : nullptr, toQt(title),
                    QString::fromLocal8Bit(initialFolder.data(), static_cast<qsizetype>(initialFolder.size())));
    // Qt's own dialog is made of widgets, so applyFileFilters can find the type box in it; a
    // system dialog would offer none. The option therefore comes before that call.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // When opening, a name that does not exist is accepted unless OFN_FILEMUSTEXIST is set; when
    // saving it is always allowed.
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    applyFileFilters(dlg, filters);
    // Leading dots are dropped, so ".txt" and "txt" give the same suffix. An empty extension sets
    // none, and a typed name then stays as it is.
    std::string ext(defaultExtension);
    while (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
    if (!ext.empty()) dlg.setDefaultSuffix(toQt(ext));
    // Qt asks before overwriting by default, so the question has to be switched off when the
    // caller did not request it.
    if (save && !(flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (flags & OFN_HIDEREADONLY) dlg.setOption(QFileDialog::ReadOnly, false);
    if (dlg.exec() != QDialog::Accepted) return {};
    QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return {};
    // Qt returns paths with forward slashes; they are turned into the platform's separators, then
    // into the same local 8-bit encoding the initial folder is read in.
    return QDir::toNativeSeparators(files.first()).toLocal8Bit().toStdString();
}

std::string openFileDialog(Window owner, std::string_view title, std::string_view initialFolder,
                           const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags) {
    return runFileDialog(false, owner, title, initialFolder, filters, defaultExtension, flags);
}

std::string saveFileDialog(Window owner, std::string_view title, std::string_view initialFolder,
                           const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags) {
    return runFileDialog(true, owner, title, initialFolder, filters, defaultExtension, flags);
}

}  // namespace tk
