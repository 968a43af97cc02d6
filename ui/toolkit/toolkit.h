// The dialog toolkit: windows, controls addressed by id, list views, menus, message boxes, file dialogs,
// text measuring and painting, as plain functions over window handles. Windows and their controls are
// built at run time from code; a window's callback receives its messages as a small struct.
//
// All text crossing this interface is std::string holding Windows-1252 bytes; the conversion to and
// from UTF-16 happens inside the toolkit only. Rows, columns, items and selections are 1-based, 0 = none.
//
// No Qt type appears here: windows (ui, entry, views, help) are written against this header alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/toolkit/row_numbers.h"

namespace tk {

using Window = int;  // 0 = none
using Menu = int;    // 0 = none

// ---- Constants the windows use -------------------------------------------------------------------------

// Window styles for createDialog. Style 0 means popup, caption and modal frame.
inline constexpr unsigned WS_POPUP = 0x80000000u;
inline constexpr unsigned WS_CAPTION = 0x00C00000u;
inline constexpr unsigned WS_SYSMENU = 0x00080000u;
inline constexpr unsigned WS_MINIMIZEBOX = 0x00020000u;
inline constexpr unsigned WS_VSCROLL = 0x00200000u;
inline constexpr unsigned WS_TABSTOP = 0x00010000u;
inline constexpr unsigned WS_GROUP = 0x00020000u;
inline constexpr unsigned WS_BORDER = 0x00800000u;
inline constexpr unsigned WS_THICKFRAME = 0x00040000u;   // a window the user can resize (WM_SIZE follows)
inline constexpr unsigned WS_MAXIMIZEBOX = 0x00010000u;  // as a window style (the same bit as WS_TABSTOP)
inline constexpr unsigned DS_MODALFRAME = 0x80u;
inline constexpr unsigned WS_EX_CLIENTEDGE = 0x200u;
// Control styles the windows ask for.
inline constexpr unsigned SS_RIGHT = 0x2u;
inline constexpr unsigned SS_CENTER = 0x1u;
inline constexpr unsigned SS_NOTIFY = 0x100u;   // a label that reports clicks (WM_COMMAND, STN_CLICKED)
inline constexpr unsigned SS_NOPREFIX = 0x80u;  // accepted; labels never treat "&" as a mnemonic here
inline constexpr unsigned BS_PUSHLIKE = 0x1000u;
inline constexpr unsigned BS_NOTIFY = 0x4000u;
inline constexpr unsigned ES_READONLY = 0x800u;
inline constexpr unsigned ES_RIGHT = 0x2u;
inline constexpr unsigned ES_MULTILINE = 0x4u;
inline constexpr unsigned ES_PASSWORD = 0x20u;
inline constexpr unsigned CBS_SORT = 0x100u;
inline constexpr unsigned CBS_DROPDOWN = 0x2u;  // a combo box with an edit field (see comboEditText)
inline constexpr unsigned LVS_SINGLESEL = 0x4u;
inline constexpr unsigned LVS_NOSORTHEADER = 0x8000u;
inline constexpr unsigned LVS_EX_GRIDLINES = 0x1u;  // list extended styles, passed as exStyle
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x20u;
// Tree styles for treeSetStyle.
inline constexpr unsigned TVS_HASBUTTONS = 0x1;
inline constexpr unsigned TVS_HASLINES = 0x2;
inline constexpr unsigned TVS_LINESATROOT = 0x4;
inline constexpr unsigned TVS_SHOWSELALWAYS = 0x20;

// Messages.
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_SETCURSOR = 0x0020;    // see reportPointer
inline constexpr unsigned WM_CONTEXTMENU = 0x007B;  // see takeOverContextMenu
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_NOTIFY = 0x004E;
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_CHAR = 0x0102;
inline constexpr unsigned WM_INITDIALOG = 0x0110;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;  // window background and taken-over controls
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr int SC_CLOSE = 0xF060;
// The message a window posts itself at WM_INITDIALOG, handled once it shows: the main window's start-up,
// the entry dialog's loading of an edited record, the calendar's first paint, the views' first fill.
inline constexpr unsigned kAfterInitMessage = WM_USER + 500;

// Notification codes (Message::code).
inline constexpr int BN_CLICKED = 0;
inline constexpr int STN_CLICKED = 0;
inline constexpr int EN_CHANGE = 0x0300;
inline constexpr int EN_SETFOCUS = 0x0100;  // see reportFocus
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;          // list and tree: right button; Message::x, y: desktop pixels
inline constexpr int LVN_COLUMNCLICK = -108;  // a header click; Message::param = column (1-based)
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int TVN_SELCHANGED = -402;

// Command ids a dialog gets from the keyboard: Enter gives IDOK (1), Escape IDCANCEL (2).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Message box styles.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_TASKMODAL = 0x2000;       // accepted; every box here is modal to the program
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;  // accepted; a box always comes to the front

// File dialog flags (recorded and honoured where they mean something here).
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_LONGNAMES = 0x200000;

// Virtual keys.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_0 = 0x30;        // '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A
inline constexpr int VK_NUMPAD0 = 0x60;  // ..0x69
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_OEM_PERIOD = 0xBE;
// Modifiers an accelerator asks for.
inline constexpr int FSHIFT = 0x04;
inline constexpr int FCONTROL = 0x08;
inline constexpr int FALT = 0x10;

// createDialog's x, y: centre in the desktop work area.
inline constexpr int kDefaultPosition = -32768;

// ---- Messages and callbacks --------------------------------------------------------------------------

struct Message {
    unsigned message = 0;  // WM_*
    // WM_COMMAND / WM_NOTIFY: the control or menu id. Key and mouse messages of a taken-over control:
    // that control's id; key and mouse messages of the window's own background: 0.
    // WM_USER + n: unused (see param).
    int id = 0;
    // WM_COMMAND: notification code (BN_CLICKED for buttons, menus and accelerators; EN_CHANGE;
    // CBN_SELENDOK ...). WM_NOTIFY: NM_DBLCLK, NM_CLICK, LVN_ITEMCHANGED, TVN_SELCHANGED.
    // WM_SYSCOMMAND: SC_CLOSE. WM_SIZE: 0.
    int code = 0;
    int x = 0, y = 0;  // mouse messages: client pixels of the window (of the control, for a taken-over one);
                       // WM_SIZE: the new client width and height
    int key = 0;       // WM_KEYDOWN: virtual key; WM_CHAR: the character (Windows-1252)
    // Posted private messages: their parameter. LVN_ITEMCHANGED: the selected row (0 none).
    // TVN_SELCHANGED: the selected tree item (0 none).
    long long param = 0;
};

// Returns nonzero when it handled the message. For WM_SYSCOMMAND SC_CLOSE, nonzero refuses the close;
// zero lets the toolkit end the dialog. For key and mouse messages of a taken-over control, nonzero
// keeps the message from the control's own handling.
using Callback = std::function<int(Window, const Message&)>;

// ---- The program and the desktop
// --------------------------------------------------------------------------------------------

// Creates the application object. Call once, before any window; argv must outlive the program.
void initialize(int& argc, char** argv);
// The default dialog font for windows created afterwards.
void setDefaultFont(std::string_view face, int points);
// Full path of the running program file, and the program's command line after the program name as
// joinCommandLine makes it (for the command-line rule of the start-up code). Paths (these, and the file dialogs'
// answers) are the file system's own bytes, so that they open the file they name.
std::string programPath();
std::string commandLineTail();
// The tail made of these arguments (the program's own first), as joinCommandLine makes it.
std::string commandLineTailOf(const std::vector<std::string>& args);
// Opens an address (https:, mailto:, file:) with the desktop's handler.
bool openUrl(std::string_view url);

// How the caller would like the started program to show; the desktop has the last word.
enum class ShowMode { Normal, Maximized };
// Hands an address to the desktop's handler (mail program, browser) and does not wait for it. In scripted
// mode nothing is started: the open is recorded (tk::testing::desktopOpens). openUrl goes through here too.
bool openWithDesktop(std::string_view target, ShowMode mode = ShowMode::Normal);

// ---- Dialogs ---------------------------------------------------------------------------------------------

enum class Units { Pixels, DialogUnits };

// Pixel dialogs: width and height are the client area; the frame is added. The menu bar, when one is
// attached, lies outside that client area (the window grows by its height); a status bar lies inside.
Window createDialog(Window owner, std::string_view title, int x, int y, int width, int height, unsigned style = 0,
                    unsigned exStyle = 0, Units units = Units::Pixels);

enum class Control {
    PushButton,
    CheckBox,
    GroupFrame,
    Label,
    EtchedLine,
    OptionButton,
    TextBox,
    StaticImage,
    ImageButton,
    ListView,
    TreeView,
    StatusBar,
    ComboBox
};
// A ComboBox is a drop-down list (no typing); its height is the height of the opened list.
// A non-zero style adds the given bits to the kind's class; option buttons with WS_GROUP start a group.
void addControl(Window dialog, Control kind, int id, std::string_view caption, int x, int y, int width, int height,
                unsigned style = 0, unsigned exStyle = 0);

// Modal: the callback gets WM_INITDIALOG, then WM_SIZE; the window is shown, its owner disabled, and a
// nested loop runs until endDialog. Returns the code given to endDialog.
int showModal(Window dialog, Callback callback);
// The same without the loop; returns at once.
void showModeless(Window dialog, Callback callback);
// Re-enables the owner and destroys the window (WM_DESTROY reaches the callback first).
void endDialog(Window dialog, int result = 0);
// One pass of the message loop (handles what is queued, then returns).
void pumpStep();
bool isWindow(Window window);  // still exists

// The base units of the default dialog font, as the dialog manager takes them: the average width of the
// 52 letters ((extent / 26 + 1) / 2) and the character height. Four horizontal units are one average
// width, eight vertical units one character height.
void dialogBaseUnits(int& baseX, int& baseY);
int dialogUnitsToPixelsX(int units, int baseX);  // rounded as MulDiv(units, baseX, 4)
int dialogUnitsToPixelsY(int units, int baseY);  // rounded as MulDiv(units, baseY, 8)
// Desktop pixels of the top-left corner of a window's client area (where owned windows are placed from).
void clientOrigin(Window window, int& x, int& y);

// Posts WM_USER + n style private messages: delivered after the window is shown.
void postMessage(Window window, unsigned message, long long param = 0);
// Queues a WM_COMMAND (as a click on a control or a menu item would), delivered after what is queued.
void postCommand(Window window, int id, int code = BN_CLICKED);
// Delivers a WM_COMMAND to the window's callback now and returns its result.
int sendCommand(Window window, int id, int code = BN_CLICKED);
// A close request (WM_SYSCOMMAND SC_CLOSE), as the close box or Alt+F4 gives, handled now.
void requestClose(Window window);

void setTitle(Window window, std::string_view title);
std::string title(Window window);
void showWindow(Window window, bool visible);
bool isWindowVisible(Window window);           // shown now; false when hidden or gone
void moveWindow(Window window, int x, int y);  // outer position on the desktop
void clientSize(Window window, int& width, int& height);
void outerSize(Window window, int& width, int& height);
void setBackground(Window window, std::uint32_t rgb);  // 0xRRGGBB
// Lets the user drag the window by the pointer, from a left-button press on its background.
void beginWindowDrag(Window window);
void invalidate(Window window);  // repaint the whole window (WM_PAINT follows)
// Work left running beside the message loop (on another thread) is finished by `finish`, which runs on
// this thread before any window's callback gets its next message other than WM_PAINT (and before a
// test's window hook): nothing the windows do can see the work half done. A second call finishes the
// first work at once.
void finishBeforeNextMessage(std::function<void()> finish);

// Sizes, the work area and waiting for a modeless window.
// The desktop work area (the screen less its panels), in desktop pixels.
void workArea(int& x, int& y, int& width, int& height);
// What the frame adds to the client area (caption and borders), estimated from the style until shown.
void frameExtents(Window window, int& width, int& height);
// A new client size; the top-left corner stays. WM_SIZE follows.
void setClientSize(Window window, int width, int height);
// Runs the program's event loop, waiting for events, until the window is destroyed; commands of every
// other window keep working meanwhile. Returns at once for a window that is gone.
void waitUntilDestroyed(Window window);

// ---- Controls --------------------------------------------------------------------------------------------

void setText(Window window, int id, std::string_view text);  // a text box fires EN_CHANGE, as typing does
std::string text(Window window, int id);
void showControl(Window window, int id, bool visible);
bool isControlVisible(Window window, int id);
void enableControl(Window window, int id, bool enabled);
void setFocus(Window window, int id);
int focusedControl(Window window);  // id of the control with the focus, 0 for none
// Text and background colours of a control (0xRRGGBB); the second form sets the text colour alone and
// leaves the background the system's.
void setColors(Window window, int id, std::uint32_t textRgb, std::uint32_t backgroundRgb);
void setColors(Window window, int id, std::uint32_t textRgb);
void moveControl(Window window, int id, int x, int y, int width, int height);
void controlRect(Window window, int id, int& x, int& y, int& width, int& height);
void selectAllText(Window window, int id);  // text box
// A one-line text box holds at most this many characters: typing past it is refused, a longer text set
// or pasted is cut (0: no limit of the program's own).
void setTextLimit(Window window, int id, int maxChars);
// Character positions (0-based, end excluded) of a text box's selection; setting it also moves the caret
// there and scrolls it into view.
void setTextSelection(Window window, int id, int start, int end);
void textSelection(Window window, int id, int& start, int& end);
// Plain push-button look again (no default-button frame).
void resetButtonStyle(Window window, int id);
// The name assistive technology gives a control that no label before it names (an image button, a list).
void setAccessibleName(Window window, int id, std::string_view name);
// A picture resource ("calendarBM", "pursely" ...) on an image button, or in a static image, scaled down
// (keeping its shape) when it is larger than the control. False when the control or the resource does not
// exist.
bool setControlImage(Window window, int id, std::string_view resourceName);
// The pointer over a control (id 0: the window's background): a resource name, or one of the system
// pointers "ARROW", "HAND", "WAIT", "IBEAM", "SIZEWE".
void setControlPointer(Window window, int id, std::string_view name);  // "HAND"
// The hourglass over the whole program until the pointer next moves.
void showBusyCursor();

struct FontSpec {
    std::string face;     // "Arial", "Courier New", "MS Sans Serif" ... requested by name
    int points = 0;       // either points ...
    int pixelHeight = 0;  // ... or a character height in pixels (used when points is 0)
    int weight = 400;     // 400 regular, 700 bold
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false;  // ask for a fixed-pitch face when the named one does not exist
};
void setControlFont(Window window, int id, const FontSpec& font);
// The font a control (id 0: the window) draws with: the face asked for, the height in pixels (points 0),
// weight, italic and underline.
FontSpec controlFont(Window window, int id);
// Logical pixels per inch of the screen, vertically (96 on a usual desktop).
int screenDpiY();

// Text extents in pixels.
int textWidth(Window window, int id, std::string_view text);  // in the control's font (id 0: the window's)
int textWidth(const FontSpec& font, std::string_view text);
int lineHeight(Window window, int id);

// Key and mouse takeover: WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN and WM_LBUTTONDBLCLK of the control go to
// the window's callback first (Message::id = the control's id); the dialog still takes Tab and Enter
// before them. Given back when the window is destroyed.
void takeOverControl(Window window, int id);

// The dialog's default command: Enter gives it while the focus is on no push button (IDOK until set;
// 0 or IDOK restores IDOK). A push button of that id wears the default-button frame.
void setDefaultButton(Window window, int id);
int defaultButton(Window window);

// Destroying a control and scrolling part of a window (lifetime.cpp, placement.cpp).
// The control goes; its id is free for a new one.
void destroyControl(Window window, int id);
// A pane at (x, y, width, height) of the client area whose content scrolls vertically: the controls named
// move into it and keep their places while it is scrolled to the top; the content reaches the lowest.
void addScrollPane(Window window, int x, int y, int width, int height, const std::vector<int>& controls);
// Scrolls the pane holding the control, if any, until the control is in view.
void scrollIntoView(Window window, int id);
// Where the control is now, in client pixels of the window (after any scrolling of its pane).
void controlRectInClient(Window window, int id, int& x, int& y, int& width, int& height);
int scrollBarWidth();

// ---- Check boxes and option buttons ---------------------------------------------------------------------

void setChecked(Window window, int id, bool checked);  // an option button unchecks its group's others
bool isChecked(Window window, int id);

// ---- Combo boxes (drop-down lists) ---------------------------------------------------------------------

void comboClear(Window window, int id);
int comboAdd(Window window, int id, std::string_view text);  // returns the new item's position
void comboInsert(Window window, int id, int position, std::string_view text);
int comboFind(Window window, int id, std::string_view text);  // exact match, 0 when none
void comboSelect(Window window, int id, int position);        // 0 clears the selection
int comboSelected(Window window, int id);                     // 0 for none
int comboCount(Window window, int id);
std::string comboItem(Window window, int id, int position);
// Combo boxes made with CBS_DROPDOWN have an edit field. Once the user types into it, comboSelected
// reports 0 until an item is chosen again (from the list, or by comboSelect).
std::string comboEditText(Window window, int id);
void comboSetEditText(Window window, int id, std::string_view text);  // no notification

// ---- List views ----------------------------------------------------------------------------------------

enum class Align { Left, Center, Right };
void listAddColumn(Window window, int id, std::string_view caption, int width, Align align);
int listColumnCount(Window window, int id);
// A column's caption (column 1-based), changed after the column was added.
void listSetColumnCaption(Window window, int id, int column, std::string_view caption);
std::string listColumnCaption(Window window, int id, int column);
// A column's width in pixels as shown now (column 1-based), 0 for none; and how its texts are aligned.
int listColumnWidth(Window window, int id, int column);
Align listColumnAlign(Window window, int id, int column);

// A cell's text (up to 65,535 bytes are kept). With pad != 0 the shown (and text-read) value is padText(window, id,
// text, pad), measured only when first needed and cached per distinct text; listCellText gives the text unpadded.
struct Cell {
    std::string text;
    int pad = 0;
};
int listRowCount(Window window, int id);
void listClear(Window window, int id);
// Inserts a row at position row (1..count+1) with the given cells (missing cells are empty).
void listInsertRow(Window window, int id, int row, const std::vector<Cell>& cells, long long data = 0);
void listDeleteRow(Window window, int id, int row);
// Replaces every row at once: count rows, row r's cells from fill(r, cells). For big lists.
void listSetRows(Window window, int id, int count,
                 const std::function<void(int row, std::vector<Cell>& cells, long long& data)>& fill);
void listSetCell(Window window, int id, int row, int column, std::string_view text, int pad = 0);
std::string listCellShown(Window window, int id, int row, int column);  // as shown (padded)
std::string listCellText(Window window, int id, int row, int column);   // as set, unpadded
// The same without a copy: valid until the list next changes (on-demand rows: until a few more reads).
std::string_view listCellTextView(Window window, int id, int row, int column);
// An integer carried by each row through sorts (the array position, for instance).
void listSetRowData(Window window, int id, int row, long long data);
long long listRowData(Window window, int id, int row);
int listSelectedRow(Window window, int id);          // 0 for none
void listSelectRow(Window window, int id, int row);  // 0 clears
void listDeselectRow(Window window, int id, int row);
void listEnsureVisible(Window window, int id, int row);
// Rows that fit in the list's visible area (one page).
int listRowsPerPage(Window window, int id);
// Row and column (1-based) at a point in the list's client pixels; 0 when there is none.
void listHitTest(Window window, int id, int x, int y, int& row, int& column);
// Stable sorts. By date: the column's MM-DD-YYYY texts compared as YYYYMMDD.
void listSortByDate(Window window, int id, int column, bool descending);
void listSortByText(Window window, int id, int column, bool descending);
// The key listSortByDate compares: a MM-DD-YYYY text as the number YYYYMMDD (a non-digit counts as 0).
int listDateKey(std::string_view text);
// Whether the rows are known to be in that column's date order (after listSortByDate, and kept by
// deletes and listInsertRowByDate; any other change of the rows or of that column forgets it).
bool listIsSortedByDate(Window window, int id, int column, bool descending);
// Inserts a row where a stable date sort would put it if it were added last: after every row whose date
// is not older (descending) or not newer (ascending). Sorts the list first unless it is known to be
// sorted that way. Returns the new row.
int listInsertRowByDate(Window window, int id, int column, bool descending, const std::vector<Cell>& cells,
                        long long data = 0);

// On-demand rows, for lists too long to hold as texts: the list keeps per row only its data (listRowData)
// and a number (NaN for none), and asks the source for a cell's text and pad whenever it draws or reads one.
// The source finds what a row shows from the row number (through a map its owner keeps in step with the
// rows) or from the row's data and number. Cells set with listSetCell, and rows added with listInsertRow,
// hold their texts as given in front of the source. listSetRows and listClear end the on-demand mode.
struct RowRef {
    int row = 0;  // 1-based
    long long data = 0;
    double number = 0;
};
using CellSource = std::function<void(const RowRef& row, int column, Cell& cell)>;
// count rows from the source; numbers (one per row, or empty for all NaN) are taken over. With
// sortedByDateColumn != 0 the caller vouches that the rows are newest first by that column's dates.
void listSetOnDemandRows(Window window, int id, int count, CellSource source, RowNumbers numbers = {},
                         int sortedByDateColumn = 0);
bool listIsOnDemand(Window window, int id);
// A row taking its cells from the source, inserted at row (1..count+1).
void listInsertOnDemandRow(Window window, int id, int row, long long data, double number);
double listRowNumber(Window window, int id, int row);
// Numbers of the rows firstRow, firstRow + 1, ...; one repaint.
void listSetRowNumbers(Window window, int id, int firstRow, const RowNumbers& numbers);
// Hands over the rows' numbers (empty when every one is NaN), leaving them all NaN: for an owner that
// puts the rows aside and gives them back later through listSetOnDemandRows.
RowNumbers listTakeRowNumbers(Window window, int id);
// Calls back once, when the list has painted itself showing rows (for start-up measurements).
void whenListPaintedWithRows(Window window, int id, std::function<void()> callback);
// A count of the changes made to the list's rows and cells (any list), for an owner that keeps
// something in step with them.
long long listChangeCount(Window window, int id);
// The rows (ascending) of an on-demand list that hold cells of their own.
std::vector<int> listRowsWithOwnCells(Window window, int id);

// The one honest way to a cell outside Windows-1252 (a check mark): set and read as UTF-16. Such a cell
// is shown as set, unpadded; listCellShown and listCellText read it as Windows-1252 ('?' for what it lacks).
// listSetCell makes it a plain cell again. listCellShownUtf16 reads a plain cell as it is shown.
void listSetCellUtf16(Window window, int id, int row, int column, std::u16string_view text);
std::u16string listCellShownUtf16(Window window, int id, int row, int column);

// padCell's measuring rule: for width > 0 the control's font, for width < 0 a 9-point font of the
// default face, for 0 the empty text; n = (|width| - textWidth) / blankWidth, halves to even, n >= 0;
// blanks after the text for width > 0, before it for width < 0.
std::string padText(Window window, int id, std::string_view text, int width);

// ---- Tree view -----------------------------------------------------------------------------------------

using TreeItem = long long;  // 0 = none (the root when used as a parent)
void treeClear(Window window, int id);
TreeItem treeAdd(Window window, int id, TreeItem parent, std::string_view text, long long data = 0);
std::string treeText(Window window, int id, TreeItem item);
long long treeData(Window window, int id, TreeItem item);
TreeItem treeSelected(Window window, int id);
void treeSelect(Window window, int id, TreeItem item);
void treeExpand(Window window, int id, TreeItem item, bool expanded);
std::vector<TreeItem> treeChildren(Window window, int id, TreeItem parent);
TreeItem treeParent(Window window, int id, TreeItem item);
void treeSetBold(Window window, int id, TreeItem item, bool bold);
bool treeIsBold(Window window, int id, TreeItem item);
// The item at a point in the tree's client pixels, 0 for none.
TreeItem treeHitTest(Window window, int id, int x, int y);

// ---- Status bar ----------------------------------------------------------------------------------------

// Parts by their right edges in pixels (-1: to the end).
void statusSetParts(Window window, int id, const std::vector<int>& rightEdges);
void statusSetText(Window window, int id, int part, std::string_view text);  // part is 1-based
std::string statusText(Window window, int id, int part);
// The right edges of the parts in client pixels, -1 for a part that runs to the right edge.
std::vector<int> statusParts(Window window, int id);

// ---- Menus and accelerators ----------------------------------------------------------------------------

Menu createMenuBar();
Menu createPopupMenu();
// A caption may hold a TAB: the text after it is shown right-aligned as the shortcut hint.
void appendMenuItem(Menu menu, std::string_view caption, int command);
void appendMenuSeparator(Menu menu);
void appendSubmenu(Menu menu, Menu popup, std::string_view caption);
void attachMenu(Window window, Menu bar);
// Shows a popup menu at desktop pixels; returns the chosen command or 0.
int trackPopupMenu(Window window, Menu popup, int x, int y);
struct MenuEntry {
    std::string caption;  // "" for a separator
    int command = 0;      // 0 for a separator or a submenu
    std::vector<MenuEntry> children;
};
// What a menu holds, for tests and for the look of it.
std::vector<MenuEntry> menuEntries(Menu menu);
Menu windowMenu(Window window);

struct Accelerator {
    int key = 0;  // virtual key
    int command = 0;
    int modifiers = 0;  // FSHIFT | FCONTROL | FALT that must be held (exactly); 0: none held
};
// Tried first for every key of the thread while the window's loop runs (modeless windows it owns too).
void setAccelerators(Window window, const std::vector<Accelerator>& table);

// ---- Message boxes and file dialogs --------------------------------------------------------------------

// Returns IDOK, IDYES, IDNO or IDCANCEL.
int messageBox(Window owner, std::string_view text, std::string_view caption, unsigned style);

struct FileFilter {
    std::string name;     // "Pursely (*.bgt)"
    std::string pattern;  // "*.bgt"
};
// Return the chosen path, or the empty text when cancelled.
std::string openFileDialog(Window owner, std::string_view title, std::string_view initialFolder,
                           const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags);
std::string saveFileDialog(Window owner, std::string_view title, std::string_view initialFolder,
                           const std::vector<FileFilter>& filters, std::string_view defaultExtension, unsigned flags);

// ---- Painting (only inside the window's WM_PAINT handler) ----------------------------------------------

// Draws text with its top-left at (x, y) in client pixels; backgroundRgb < 0 draws no background.
void paintText(Window window, int x, int y, std::string_view text, const FontSpec& font, std::uint32_t textRgb,
               long long backgroundRgb = -1);
void paintFillRect(Window window, int x, int y, int width, int height, std::uint32_t rgb);
// Combines part of a bitmap resource with what is drawn by a bitwise AND of the colours.
void paintBitmapAnd(Window window, std::string_view resourceName, int sourceX, int sourceY, int width, int height,
                    int x, int y);
void paintBitmap(Window window, std::string_view resourceName, int x, int y);

// ---- Focus, context-menu and pointer reports, reading panes, tree looks, window placement ---------------

// The control sends WM_COMMAND with EN_SETFOCUS when it gains the keyboard focus and EN_KILLFOCUS when
// it loses it (opt-in, so that callbacks that take every command as a click never see them).
void reportFocus(Window window, int id);
// The control's own context menu is replaced by WM_CONTEXTMENU to the window (Message::id the control,
// x and y desktop pixels of the pointer).
void takeOverContextMenu(Window window, int id);
// From now on every pointer move, left press and left release over the window's client area and its
// controls reaches the callback first as WM_SETCURSOR: Message::id the control under the pointer (the
// one that took the press while the button is held; 0 for the background), Message::code WM_MOUSEMOVE,
// WM_LBUTTONDOWN or WM_LBUTTONUP, x and y the pointer in the window's client pixels. A handler that
// calls pointerForThisMove and returns nonzero shows that pointer there; zero leaves the control's own pointer.
void reportPointer(Window window);
void pointerForThisMove(std::string_view name);  // "ARROW", "SIZEWE", "IBEAM", "HAND" ...
// A multi-line text box as a reading pane: no border, the given margins left and right of the text,
// and the caret keys move through a read-only text too.
void setTextPane(Window window, int id, int leftMargin, int rightMargin);
// No lines or buttons unless asked for; TVS_SHOWSELALWAYS keeps the selection coloured without focus.
void treeSetStyle(Window window, int id, unsigned style);
bool treeIsExpanded(Window window, int id, TreeItem item);
// The window's outer top-left corner on the desktop.
void windowPosition(Window window, int& x, int& y);
// Desktop pixels to a control's client pixels (id 0: the window's client area).
void screenToClient(Window window, int id, int& x, int& y);
// Shows a minimized window again, raises it and gives it the keyboard.
void bringToFront(Window window);
// The window's icon from a resource ("pursely"); false when there is none (the program's icon stays).
bool setWindowIcon(Window window, std::string_view resourceName);

// ---- Text conversion -----------------------------------------------------------------------------------

// A path (the file system's own bytes) as a text of the program, for showing it in a status bar or a
// message; a character the code page cannot hold shows as "?".
std::string pathText(std::string_view path);
// The command line of the arguments after the program name: blank-separated, an argument holding a
// blank or a double quote wrapped in double quotes, a double quote inside doubled ("").
std::string joinCommandLine(const std::vector<std::string>& arguments);
// Characters Windows-1252 cannot hold are refused by text boxes as they are typed.
bool isAnsiRepresentable(char32_t codePoint);

}  // namespace tk
