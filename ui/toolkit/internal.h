// Private to the toolkit: the window registry and what each window and control keeps.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/toolkit/testing.h"
#include "ui/toolkit/toolkit.h"

class QAction;
class QEventLoop;
class QMenuBar;
class QPainter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tk::detail {

QString toQt(std::string_view ansi);
std::string fromQt(const QString& text);

class ListModel;

struct StatusPart {
    int rightEdge = -1;
    std::string text;
};

struct ControlData {
    int id = 0;
    Control kind = Control::Label;
    unsigned style = 0;
    unsigned exStyle = 0;
    QPointer<QWidget> widget;
    bool takenOver = false;
    int group = 0;  // option buttons: id of the control that starts their group
    std::string caption;
    ListModel* model = nullptr;
    QTableView* table = nullptr;
    QTreeWidget* tree = nullptr;
    std::unordered_map<long long, QTreeWidgetItem*> treeItems;
    long long nextTreeItem = 1;
    std::vector<StatusPart> parts;
    std::string cursorResource;
    bool quiet = false;  // changes made by the toolkit itself send no notification
};

class ClientArea;
class Dialog;

struct WindowData {
    Window handle = 0;
    Window owner = 0;
    std::string title;
    unsigned style = 0;
    unsigned exStyle = 0;
    int clientWidth = 0, clientHeight = 0;
    bool dialogUnits = false;
    int baseX = 0, baseY = 0;
    bool centred = false;
    QWidget* frame = nullptr;
    int border = 0;  // a popup without caption draws its frame around the client area
    QObject* resizeFilter = nullptr;
    QDialog* dialog = nullptr;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    Menu menu = 0;
    QFont font;
    Callback callback;
    std::map<int, std::unique_ptr<ControlData>> controls;
    std::vector<int> order;  // ids in creation order
    int lastGroupStart = 0;
    std::vector<Accelerator> accelerators;
    bool shown = false;
    bool modal = false;
    bool loopRunning = false;
    bool ended = false;
    QEventLoop* loop = nullptr;
    int* resultOut = nullptr;
    std::vector<QPointer<QWidget>> reenabled;  // windows made enabled again under a disabled owner
    bool inputBlocked = false;                 // the owner of a running modal loop takes no input
    long long background = -1;
    // Painting: active only inside WM_PAINT.
    QPainter* painter = nullptr;
    testing::PaintRecord lastPaint;
    bool dragging = false;
    int dragX = 0, dragY = 0;
};

// Windows by handle; shared so that a window ended inside one of its own handlers stays valid
// until that handler returns.
std::shared_ptr<WindowData> findData(Window window);
ControlData* findControl(Window window, int id);
void forgetCachedControl();  // after a control is removed from its window
ControlData* controlOfWidget(const QWidget* widget, WindowData** windowOut = nullptr);
int dispatch(const std::shared_ptr<WindowData>& wd, const Message& message);
int dispatch(Window window, const Message& message);
std::vector<std::shared_ptr<WindowData>> allWindows();  // in creation order

QFont makeFont(const FontSpec& spec);
QFont defaultDialogFont();
int pointsToPixels(int points);

void handleResize(Window window);
bool inputBlocked(Window window);
std::string drawnCellText(ControlData* control, int row, int column);

// Follows the size of a window the user may resize.
class ResizeWatcher : public QObject {
  public:
    ResizeWatcher(QObject* parent, Window handle) : QObject(parent), handle_(handle) {
        parent->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) handleResize(handle_);
        return false;
    }

  private:
    Window handle_;
};

// Scripting (testing.cpp)
bool scripting();
bool scriptedMessageBox(std::string_view text, std::string_view caption, unsigned style, int& answer);
bool scriptedFileDialog(bool save, std::string_view title, std::string_view initialFolder,
                        const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags,
                        std::string& answer);
bool scriptedPopupMenu(const std::vector<MenuEntry>& entries, int& answer);
void windowShown(Window window);                      // runs the open hooks queued for its title
QAction* findMenuAction(Window window, int command);  // runs the open hooks queued for its title

int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
int qtKeyOf(int virtualKey);

}  // namespace tk::detail
