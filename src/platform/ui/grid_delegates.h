// The delegate of the banded grid: creates each column's editor (plain text, button edit, date,
// lookup combo), moves values between the editor and the row through the column's validation,
// toggles check boxes in place, and paints cells with the colours of the cell-style callback.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace vorna::ui {

class BandedGrid;
class GridColumn;

class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridItemDelegate(BandedGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Why the editor's content cannot be written to its row (a date typed in part or one that
    // does not exist), in Portuguese; empty when it can.
    QString refusal(QWidget* editor) const;

    // Toggles a check-box cell: writes the new value, then runs the column's onCheckToggled.
    void toggleCheckBox(const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridColumn* columnOf(const QModelIndex& index) const;
    void paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;

    BandedGrid* grid_;
    mutable bool committing_ = false; // a validation handler may open a dialog mid-commit
};

} // namespace vorna::ui
