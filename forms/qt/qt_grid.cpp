// The owner-drawn grid: a scroll area that paints the fixed header row, the data rows with
// the selected one highlighted, and one-pixel grid lines, and lets the grid's draw handler put
// the text into each cell through a painter-backed canvas.
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "forms/controls.h"
#include "forms/qt/qt_peer.h"

namespace forms::qt {
namespace {

constexpr int kLine = 1;  // grid line width

// Lends the painter of one paint pass to the grid's draw handler. It holds only a reference, so it
// must not be kept after paintEvent returns.
class PainterCanvas : public TCanvas {
 public:
  explicit PainterCanvas(QPainter& painter) : painter_(painter) {}
  void DrawText(std::string_view text, const TRect& rect, unsigned flags) override {
    const QRect box(rect.Left, rect.Top, rect.Width(), rect.Height());
    int align = Qt::AlignLeft | ((flags & kTextVCenter) ? Qt::AlignVCenter : Qt::AlignTop);
    if (flags & kTextSingleLine) align |= Qt::TextSingleLine;
    // Save and restore keep one cell's clip from cutting off the cells and grid lines drawn after
    // it. The text takes the pen that paintEvent has set for the cell.
    painter_.save();
    painter_.setClipRect(box);
    painter_.drawText(box, align, ToQt(text));
    painter_.restore();
  }

 private:
  QPainter& painter_;
};

// Row 0 is the header and never scrolls. The scroll bar's value counts the data rows scrolled off,
// so the first one shown is value + 1. The selection lives in the grid, not here: input goes to
// UserSelectRow, and Sync then reads the row back.
class GridWidget : public QAbstractScrollArea {
 public:
  GridWidget(TDrawGrid& grid, QWidget* parent) : QAbstractScrollArea(parent), grid_(grid) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  }

  // Fits the scroll bar to the rows and the viewport, then scrolls just far enough to show the
  // selected row. With 21 rows, 10 of them visible, and value 0, selecting row 15 sets the value
  // to 15 - 10 = 5, which shows rows 6 to 15.
  void Sync() {
    const int dataRows = grid_.RowCount() - 1;
    const int visible = VisibleDataRows();
    // The range comes before the value, since setValue cuts its argument to the range in force.
    verticalScrollBar()->setRange(0, std::max(0, dataRows - visible));
    verticalScrollBar()->setPageStep(std::max(1, visible));
    // Keep the selected row in view.
    const int first = verticalScrollBar()->value() + 1;
    if (grid_.Row() < first) verticalScrollBar()->setValue(grid_.Row() - 1);
    if (grid_.Row() >= first + visible) verticalScrollBar()->setValue(grid_.Row() - visible);
    viewport()->update();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    Sync();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    PainterCanvas canvas(painter);
    const int pitch = grid_.DefaultRowHeight() + kLine;
    // Runs until a row would start below the viewport, so a last row that fits only in part is
    // drawn too.
    for (int screenRow = 0; screenRow * pitch < viewport()->height(); ++screenRow) {
      const int row = screenRow == 0 ? 0 : verticalScrollBar()->value() + screenRow;
      if (row >= grid_.RowCount()) break;
      const bool fixed = row == 0;
      const bool selected = !fixed && row == grid_.Row();
      int left = 0;
      for (int col = 0; col < grid_.ColCount(); ++col) {
        // The cell leaves out its grid lines, which take the pixel to its right and the one below.
        const QRect cell(left, screenRow * pitch, grid_.ColWidths()[col], grid_.DefaultRowHeight());
        painter.fillRect(cell, fixed ? pal.color(QPalette::Button)
                               : selected ? pal.color(QPalette::Highlight)
                                          : pal.color(QPalette::Base));
        painter.setPen(fixed ? pal.color(QPalette::ButtonText)
                       : selected ? pal.color(QPalette::HighlightedText)
                                  : pal.color(QPalette::Text));
        // TRect ends one past the last pixel, while QRect::right() is the last pixel itself, so
        // the edges are worked out from width and height. A cell at 0 that is 50 wide has right()
        // 49 but needs Right 50.
        grid_.DrawCell(canvas, col, row, TRect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()},
                       TGridDrawState{selected, selected && hasFocus(), fixed});
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
        painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        // After a 50-pixel column at 0 the line is at pixel 50 and the next cell starts at 51.
        left += grid_.ColWidths()[col] + kLine;
      }
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    const int row = RowAt(event->position().toPoint().y());
    // Leaves out both the header (0) and the space below the last row (-1); a click there only
    // takes the focus.
    if (row > 0) {
      grid_.UserSelectRow(row);
      Sync();
    }
    setFocus();
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (RowAt(event->position().toPoint().y()) > 0) grid_.UserDblClick();
  }

  void keyPressEvent(QKeyEvent* event) override {
    int row = grid_.Row();
    switch (event->key()) {
      case Qt::Key_Up: --row; break;
      case Qt::Key_Down: ++row; break;
      // A page step may overshoot; the clamp below brings it back. From row 3 with 10 visible rows
      // this gives -7, which becomes row 1.
      case Qt::Key_PageUp: row -= VisibleDataRows(); break;
      case Qt::Key_PageDown: row += VisibleDataRows(); break;
      case Qt::Key_Home: row = 1; break;
      case Qt::Key_End: row = grid_.RowCount() - 1; break;
      default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    grid_.UserSelectRow(std::clamp(row, 1, grid_.RowCount() - 1));
    Sync();
  }

 private:
  // Whole rows that fit, less one for the header: 198 pixels at a pitch of 18 hold 11, so 10 data
  // rows. At least 1, so that the page keys still move in a very low viewport.
  int VisibleDataRows() const {
    return std::max(1, viewport()->height() / (grid_.DefaultRowHeight() + kLine) - 1);
  }
  // The grid row at viewport height `y`; -1 below the last row.
  int RowAt(int y) const {
    // The line under a row counts as part of that row. With a pitch of 18 and value 5, y = 40 is
    // screen row 2 and so grid row 7.
    const int screenRow = y / (grid_.DefaultRowHeight() + kLine);
    if (screenRow == 0) return 0;
    const int row = verticalScrollBar()->value() + screenRow;
    return row < grid_.RowCount() ? row : -1;
  }

  TDrawGrid& grid_;
};

class GridPeer : public QtPeer {
 public:
  GridPeer(TDrawGrid& grid, QWidget* parent) : QtPeer(grid, new GridWidget(grid, parent)) {}
  void StateChanged() override {
    QtPeer::StateChanged();
    static_cast<GridWidget*>(widget())->Sync();
  }
  // Repaints without touching the scroll position, unlike StateChanged. The widget is gone if its
  // parent widget was deleted first.
  void Invalidate() override {
    if (widget()) static_cast<GridWidget*>(widget())->viewport()->update();
  }
};

}  // namespace

// The control must be a TDrawGrid, as the cast is unchecked. The first StateChanged is made here
// because MakeQtPeer returns this peer directly, past its own call.
std::unique_ptr<Peer> MakeGridPeer(TControl& control, QWidget* parent) {
  auto peer = std::make_unique<GridPeer>(static_cast<TDrawGrid&>(control), parent);
  peer->StateChanged();
  return peer;
}

}  // namespace forms::qt
