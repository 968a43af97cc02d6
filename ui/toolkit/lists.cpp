// List views and tree views by window and id.
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/list_model.h"
#include "ui/toolkit/messages.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/text_width.h"

namespace tk {

using namespace detail;

namespace {

// Each function here finds its control anew by window and id and forwards to the control's list
// model, table view or tree widget; when the lookup fails, it does nothing or answers with zero or
// an empty value. List rows and columns count from 1 at this level and from 0 in the model, so 0
// is free to mean no row. Tree items go out as numeric handles, kept both in the control's map and
// in the item's own data, so either leads to the other. Calls that add, remove or reorder list
// rows run under a QuietChange; listClear and listDeleteRow then report a lost selection
// themselves.
ControlData* listControl(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c && c->model && c->table ? c : nullptr;
}

int rowHeightFor(QTableView* t) {
    return t->verticalHeader()->defaultSectionSize();
}

ControlData* treeControl(Window window, int id) {
    ControlData* c = findControl(window, id);
    return c && c->tree ? c : nullptr;
}

// A handle that is not in the map gives null, so one kept from before treeClear is reported as not
// found instead of leading to a deleted item.
QTreeWidgetItem* itemOf(ControlData* c, TreeItem item) {
    auto it = c->treeItems.find(item);
    return it == c->treeItems.end() ? nullptr : it->second;
}

constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// Null gives 0, the handle for no item, so callers pass the results of currentItem, itemAt and
// parent straight in.
TreeItem handleOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kHandleRole).toLongLong() : 0;
}

}  // namespace

void listAddColumn(Window window, int id, std::string_view caption, int width, Align align) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    c->model->addColumn(caption, width, align);
    // The new column is the last one. The model must have it before the header is asked to resize
    // its section.
    int col = c->model->columns() - 1;
    c->table->horizontalHeader()->resizeSection(col, width);
}

int listColumnCount(Window window, int id) {
    ControlData* c = listControl(window, id);
    return c ? c->model->columns() : 0;
}

int listRowCount(Window window, int id) {
    ControlData* c = listControl(window, id);
    return c ? c->model->rows() : 0;
}

void listClear(Window window, int id) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    // Read before clearing, because afterwards there is no row left to compare with.
    bool hadSelection = listSelectedRow(window, id) != 0;
    {
        // The inner block ends the quiet period before the notification below is dispatched, so
        // the handler runs outside it.
        QuietChange quiet(c);
        c->model->clear();
    }
    if (hadSelection) dispatch(window, notify(id, LVN_ITEMCHANGED));
}

void listInsertRow(Window window, int id, int row, const std::vector<Cell>& cells, long long data) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    int n = c->model->rows();
    // A row outside the valid places means append. With 5 rows, 1 to 6 are taken as given, while 0
    // or 9 becomes 6, which is index 5 in the model.
    if (row < 1 || row > n + 1) row = n + 1;
    QuietChange quiet(c);
    c->model->insertRow(row - 1, cells, data);
}

void listDeleteRow(Window window, int id, int row) {
    ControlData* c = listControl(window, id);
    if (!c || row < 1 || row > c->model->rows()) return;
    // Only the loss of the selected row itself is reported; deleting another row dispatches
    // nothing from here.
    bool wasSelected = listSelectedRow(window, id) == row;
    {
        QuietChange quiet(c);
        c->model->deleteRow(row - 1);
    }
    if (wasSelected) dispatch(window, notify(id, LVN_ITEMCHANGED));
}

void listSetRows(Window window, int id, int count,
                 const std::function<void(int row, std::vector<Cell>& cells, long long& data)>& fill) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    QuietChange quiet(c);
    c->model->setRows(std::max(count, 0), fill);
}

void listSetCell(Window window, int id, int row, int column, std::string_view text, int pad) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    c->model->setCell(row - 1, column - 1, text, pad);
}

std::string listCellShown(Window window, int id, int row, int column) {
    ControlData* c = listControl(window, id);
    if (!c) return {};
    return c->model->cellShown(row - 1, column - 1);
}

std::string listCellText(Window window, int id, int row, int column) {
    ControlData* c = listControl(window, id);
    if (!c) return {};
    return std::string(c->model->cellRaw(row - 1, column - 1));
}

// Makes no copy, unlike listCellText. The characters stay in storage on the model's side, so use
// or copy them before changing the list or reading many other cells.
std::string_view listCellTextView(Window window, int id, int row, int column) {
    ControlData* c = listControl(window, id);
    if (!c) return {};
    return c->model->cellRaw(row - 1, column - 1);
}

void listSetRowData(Window window, int id, int row, long long data) {
    ControlData* c = listControl(window, id);
    if (c && row >= 1 && row <= c->model->rows()) c->model->setRowData(row - 1, data);
}

long long listRowData(Window window, int id, int row) {
    ControlData* c = listControl(window, id);
    // A missing row and a row whose data is 0 give the same answer.
    if (!c || row < 1 || row > c->model->rows()) return 0;
    return c->model->rowData(row - 1);
}

int listSelectedRow(Window window, int id) {
    ControlData* c = listControl(window, id);
    if (!c) return 0;
    const QItemSelection sel = c->table->selectionModel()->selection();
    if (sel.isEmpty()) return 0;
    // With several selected ranges, this is the top of the first range the selection holds, which
    // need not be the highest on screen. The check below turns a position past the model's rows
    // into no selection.
    int top = sel.first().top();
    return top >= 0 && top < c->model->rows() ? top + 1 : 0;
}

void listSelectRow(Window window, int id, int row) {
    ControlData* c = listControl(window, id);
    if (!c) return;
    QItemSelectionModel* sm = c->table->selectionModel();
    // Any row out of range, 0 included, removes the selection. The current index stays where it
    // was, since clearSelection does not touch it.
    if (row < 1 || row > c->model->rows()) {
        sm->clearSelection();
        return;
    }
    QModelIndex index = c->model->index(row - 1, 0);
    // Making the row current as well lets the keyboard carry on from it. The Rows flag widens the
    // index in column 0 to the whole row.
    sm->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void listDeselectRow(Window window, int id, int row) {
    ControlData* c = listControl(window, id);
    if (!c || row < 1 || row > c->model->rows()) return;
    c->table->selectionModel()->select(c->model->index(row - 1, 0),
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void listEnsureVisible(Window window, int id, int row) {
    ControlData* c = listControl(window, id);
    if (!c || row < 1 || row > c->model->rows()) return;
    c->table->scrollTo(c->model->index(row - 1, 0), QAbstractItemView::EnsureVisible);
}

int listRowsPerPage(Window window, int id) {
    ControlData* c = listControl(window, id);
    if (!c) return 0;
    QTableView* t = c->table;
    // Worked out from the geometry, so that it holds before the list is first laid out.
    int h = t->height() - 2 * t->frameWidth();
    QHeaderView* header = t->horizontalHeader();
    // isHidden rather than isVisible: before the window is shown, isVisible is false even for a
    // header that will be drawn.
    if (!header->isHidden()) h -= header->sizeHint().height();
    int columnsWidth = header->length();
    int w = t->width() - 2 * t->frameWidth();
    // The vertical bar is settled first because the width it takes can bring on the horizontal
    // bar, which costs height. Say 174 pixels remain for 9 rows of 20: 180 does not fit, so a bar
    // of 16 cuts the width from 298 to 282; columns of 290 then overflow, the height drops to 158,
    // and 7 whole rows fit.
    if (c->model->rows() * rowHeightFor(t) > h) w -= t->verticalScrollBar()->sizeHint().width();
    if (columnsWidth > w) h -= t->horizontalScrollBar()->sizeHint().height();
    // At least 1, so the division below cannot be by zero; a height that has gone negative ends as
    // 0 rows.
    int rh = std::max(rowHeightFor(t), 1);
    return std::max(h / rh, 0);
}

void listHitTest(Window window, int id, int x, int y, int& row, int& column) {
    // Set first, so that every early return below reports no hit.
    row = column = 0;
    ControlData* c = listControl(window, id);
    if (!c) return;
    QTableView* t = c->table;
    // The given point counts from inside the frame, but rowAt and columnAt count from the
    // viewport, which starts below the header. With a header 24 high, y = 30 becomes 6, while y =
    // 10 becomes -14 and is no hit.
    QPoint origin = t->viewport()->mapTo(t, QPoint(0, 0)) - t->contentsRect().topLeft();
    QPoint p(x - origin.x(), y - origin.y());
    if (p.y() < 0 || p.x() < 0) return;
    int r = t->rowAt(p.y());
    int col = t->columnAt(p.x());
    // Both must hit: a point below the last row or right of the last column reports neither a row
    // nor a column.
    if (r < 0 || col < 0) return;
    row = r + 1;
    column = col + 1;
}

// Has the model follow the selected row through the sort and selects it again at its new place.
// Selected row 3 is passed as 2, and no selection as -1.
static void sortKeepingSelection(Window window, int id, int column, bool descending, bool byDate) {
    ControlData* c = listControl(window, id);
    if (!c || column < 1 || column > c->model->columns()) return;
    int selected = listSelectedRow(window, id);
    QuietChange quiet(c);
    int now = byDate ? c->model->sortByDate(column - 1, descending, selected - 1)
                     : c->model->sortByText(column - 1, descending, selected - 1);
    // The selection belongs to the row, not to the place.
    c->table->selectionModel()->clearSelection();
    if (selected) {
        if (now >= 0)
            c->table->selectionModel()->setCurrentIndex(
                c->model->index(now, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    c->table->viewport()->update();
}

void listSortByDate(Window window, int id, int column, bool descending) {
    sortKeepingSelection(window, id, column, descending, true);
}

void listSortByText(Window window, int id, int column, bool descending) {
    sortKeepingSelection(window, id, column, descending, false);
}

// Width 0 gives an empty text, and a negative width always uses negativePadFont, whatever the
// window. Only a positive width looks for a font: the control's, then the window's, then the
// default dialog font. The control may be of any kind, not just a list.
std::string padText(Window window, int id, std::string_view text, int width) {
    if (width == 0) return {};
    if (width < 0) return padWithFont(negativePadFont(), text, width);
    ControlData* c = findControl(window, id);
    QFont f;
    if (c && c->widget)
        f = c->widget->font();
    else if (auto wd = findData(window))
        f = wd->font;
    else
        f = defaultDialogFont();
    return padWithFont(f, text, width);
}

// ---- Tree view -----------------------------------------------------------------------------------------

void treeClear(Window window, int id) {
    ControlData* c = treeControl(window, id);
    if (!c) return;
    QuietChange quiet(c);
    // This deletes the items, leaving dangling pointers in the map until the next line empties it,
    // so the two belong together. The handle counter is not reset, so old handles do not come to
    // name new items.
    c->tree->clear();
    c->treeItems.clear();
}

TreeItem treeAdd(Window window, int id, TreeItem parent, std::string_view text, long long data) {
    ControlData* c = treeControl(window, id);
    if (!c) return 0;
    QTreeWidgetItem* p = parent ? itemOf(c, parent) : nullptr;
    // Parent 0 means top level, but an unknown parent is refused instead of quietly adding the
    // item at the top.
    if (parent && !p) return 0;
    auto* item = p ? new QTreeWidgetItem(p) : new QTreeWidgetItem(c->tree);
    TreeItem h = c->nextTreeItem++;
    item->setText(0, toQt(text));
    item->setToolTip(0, item->text(0));  // a title wider than the pane is read whole here
    // Stored in the item so that handleOf can name it when Qt hands back only a pointer.
    item->setData(0, kHandleRole, QVariant::fromValue<qlonglong>(h));
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    c->treeItems[h] = item;
    return h;
}

std::string treeText(Window window, int id, TreeItem item) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    return i ? fromQt(i->text(0)) : std::string();
}

long long treeData(Window window, int id, TreeItem item) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    return i ? i->data(0, kDataRole).toLongLong() : 0;
}

TreeItem treeSelected(Window window, int id) {
    ControlData* c = treeControl(window, id);
    if (!c) return 0;
    // The current item is the selection: a click makes an item current before it marks it selected,
    // and the change is reported in between.
    return handleOf(c->tree->currentItem());
}

void treeSelect(Window window, int id, TreeItem item) {
    ControlData* c = treeControl(window, id);
    if (!c) return;
    // Handle 0 and an unknown handle are treated alike: both leave nothing chosen.
    QTreeWidgetItem* i = item ? itemOf(c, item) : nullptr;
    if (!i) {
        c->tree->setCurrentItem(nullptr);  // reports the change: the window learns nothing is chosen
        c->tree->clearSelection();
        return;
    }
    // treeSelected reads the current item, so that is set first and the selected mark after it.
    // Scrolling also opens any collapsed ancestors.
    c->tree->setCurrentItem(i);
    i->setSelected(true);
    c->tree->scrollToItem(i);
}

void treeExpand(Window window, int id, TreeItem item, bool expanded) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    if (i) i->setExpanded(expanded);
}

// Lists direct children only, in the order the tree holds them; parent 0 stands for the top level,
// and an unknown parent has none.
std::vector<TreeItem> treeChildren(Window window, int id, TreeItem parent) {
    std::vector<TreeItem> out;
    ControlData* c = treeControl(window, id);
    if (!c) return out;
    if (parent == 0) {
        for (int k = 0; k < c->tree->topLevelItemCount(); ++k) out.push_back(handleOf(c->tree->topLevelItem(k)));
    } else if (QTreeWidgetItem* p = itemOf(c, parent)) {
        for (int k = 0; k < p->childCount(); ++k) out.push_back(handleOf(p->child(k)));
    }
    return out;
}

TreeItem treeParent(Window window, int id, TreeItem item) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    // A top-level item has a null parent and so answers 0, the same value treeChildren takes for
    // the top level.
    return i ? handleOf(i->parent()) : 0;
}

void treeSetBold(Window window, int id, TreeItem item, bool bold) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    if (!i) return;
    // Starts from the tree's font, so family and size match the other items and a font set on this
    // item earlier is replaced.
    QFont f = c->tree->font();
    f.setBold(bold);
    i->setFont(0, f);
}

bool treeIsBold(Window window, int id, TreeItem item) {
    ControlData* c = treeControl(window, id);
    QTreeWidgetItem* i = c ? itemOf(c, item) : nullptr;
    return i && i->font(0).bold();
}

TreeItem treeHitTest(Window window, int id, int x, int y) {
    ControlData* c = treeControl(window, id);
    if (!c) return 0;
    // The point counts from inside the frame, so the contents corner is added before mapping into
    // the viewport. Empty space has no item and gives 0.
    QPoint p = c->tree->viewport()->mapFrom(c->tree, QPoint(x, y) + c->tree->contentsRect().topLeft());
    return handleOf(c->tree->itemAt(p));
}

}  // namespace tk
