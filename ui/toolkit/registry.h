// The window registry: what each window and control keeps, finding them, and sending them messages.
#pragma once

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

#include "ui/toolkit/qt_text.h"
#include "ui/toolkit/toolkit.h"

class QDialog;
class QEventLoop;
class QMenuBar;
class QPainter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tk::detail {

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

struct WindowData {
    Window handle = 0;
    Window owner = 0;
    std::string title;
    unsigned style = 0;
    unsigned exStyle = 0;
    int clientWidth = 0, clientHeight = 0;
    bool dialogUnits = false;
    int baseX = 0, baseY = 0;
    bool centreX = false, centreY = false;  // made at the default position: centred in the work area
    QWidget* frame = nullptr;
    int border = 0;  // a popup without caption draws its frame around the client area
    QObject* resizeFilter = nullptr;
    QDialog* dialog = nullptr;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    QPointer<QWidget> focusBeforeMenu;  // the control the keyboard left for the menu bar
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
    bool dragging = false;
    int dragX = 0, dragY = 0;
    int defaultCommand = IDOK;  // what Enter gives (default_button.cpp)
};

// Windows by handle; shared so that a window ended inside one of its own handlers stays valid
// until that handler returns.
std::shared_ptr<WindowData> findData(Window window);
ControlData* findControl(Window window, int id);
ControlData* controlOfWidget(const QWidget* widget, WindowData** windowOut = nullptr);
// Runs the work left by finishBeforeNextMessage, if any (every dispatch does so first).
void finishPendingWork();
int dispatch(const std::shared_ptr<WindowData>& wd, const Message& message);
int dispatch(Window window, const Message& message);
std::vector<std::shared_ptr<WindowData>> allWindows();  // in creation order

// A window enters the registry once made and leaves it when ended.
void registerWindow(const std::shared_ptr<WindowData>& window);
void unregisterWindow(const WindowData& window);
Window newWindowHandle();
// Call whenever a control is added or removed: lookups cache the last one found.
void forgetCachedControl();
std::shared_ptr<WindowData> dataOfWidget(const QWidget* widget);  // the window a widget sits in

// Changes the toolkit makes itself (a sort, a refill, a text set by the program) send no notification
// while one of these lives; handlers ask `notifies` before they notify.
class QuietChange {
  public:
    explicit QuietChange(ControlData* control) : control_(control), was_(control->quiet) { control_->quiet = true; }
    ~QuietChange() { control_->quiet = was_; }
    QuietChange(const QuietChange&) = delete;
    QuietChange& operator=(const QuietChange&) = delete;

  private:
    ControlData* control_;
    bool was_;
};

// Whether a change of the control is the user's, to be told to its window.
inline bool notifies(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c && !c->quiet;
}

// Widget properties of controls that report their focus (reportFocus): the mark itself, and that
// setFocus has already told the window of a focus the window system has yet to deliver.
inline constexpr const char* kReportsFocus = "tkReportsFocus";
inline constexpr const char* kFocusToldEarly = "tkFocusToldEarly";

}  // namespace tk::detail
