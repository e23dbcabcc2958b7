/*
 * The item delegate of the banded grid, which creates, loads and writes back each column's editor
 * and paints the cells. createEditor builds the editor for the column's kind. setEditorData loads
 * it from the row. setModelData turns its content into a value, runs the column's onValidate and
 * onAccepted handlers and writes it through the table model. Check boxes get no editor and are
 * toggled in editorEvent. The committing_ flag, shared by setModelData and eventFilter, keeps a
 * commit from running twice while its handlers (and any dialog they open) have the focus.
 */
#include "platform/ui/grid_delegates.h"

#include "platform/dataset/exceptions.h"
#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"
#include "platform/ui/grid_editor_button_edit.h"
#include "platform/ui/grid_editor_date.h"
#include "platform/ui/grid_editor_lookup_combo.h"
#include "platform/ui/module_application.h"
#include "platform/ui/query_table_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace vorna::ui {

namespace {

// Typed text as a value of the field's type: numbers accept a decimal point or a decimal comma
// ("5,5" and "5.5"). Text that is no number stays text, and writing it raises the conversion
// error of the database layer.
GridValue valueFromText(const QString& text, engine::ValueType fieldType) {
    // Blank or whitespace-only text becomes a null value; the trimmed copy is used only for the
    // checks and the number.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (fieldType == engine::ValueType::Integer || fieldType == engine::ValueType::Float) {
        bool ok = false;
        QString plain = trimmed;
        // A comma marks decimal-comma input, so any dots are dropped as thousands separators:
        // "1.234,56" becomes "1234.56". Text with dots only, such as "1.234", is read as 1.234.
        if (plain.contains(QLatin1Char(','))) { // "1.234,56" or "5,5"
            plain.remove(QLatin1Char('.'));
            plain.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        // The C locale reads the normalised text the same way whatever the user's locale is.
        const double number = QLocale::c().toDouble(plain, &ok);
        if (ok) {
            // An Integer field gets an int64 only for a whole number: "7,0" gives 7, while "7,5"
            // stays the double 7.5 for the database layer to convert or refuse.
            if (fieldType == engine::ValueType::Integer && number == double(qint64(number)))
                return GridValue(std::int64_t(number));
            return GridValue(number);
        }
    }
    // Non-numbers, and any text for other field types, keep the original untrimmed text.
    return GridValue(text.toStdString());
}

// Falls back to Text when the model has no query or the grid column is bound to no field
// (fieldIndexOf below 0).
engine::ValueType fieldTypeOf(const QueryTableModel* model, int column) {
    dataset::Query* query = model->query();
    const int field = model->fieldIndexOf(column);
    if (!query || field < 0)
        return engine::ValueType::Text;
    return query->field(field).dataType();
}

// An invalid date, as an emptied date editor gives, becomes null; otherwise only the year, month
// and day are set.
GridValue dateValue(const QDate& date) {
    if (!date.isValid())
        return {};
    return GridValue(engine::DateTime::fromParts(date.year(), date.month(), date.day()));
}

// The reverse of dateValue: null gives an invalid QDate, and the time part of the value is
// dropped.
QDate dateOf(const GridValue& value) {
    if (value.isNull())
        return {};
    const engine::DateTime d = value.toDateTime();
    return QDate(d.year(), d.month(), d.day());
}

// Rewrites only when the case changes. The cursor is put back because setText moves it to the end.
// setText emits no textEdited, so this does not call itself again.
void turnToUpperCase(QLineEdit* edit, const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
}

} // namespace

// The grid is the QObject parent, so the delegate lives as long as the grid.
GridItemDelegate::GridItemDelegate(BandedGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// View columns and grid columns share indices; an invalid index gives nullptr, and every method
// here then does nothing or falls back to the base class.
GridColumn* GridItemDelegate::columnOf(const QModelIndex& index) const {
    return index.isValid() ? grid_->column(index.column()) : nullptr;
}

// Returns nullptr, so no editor opens, for None and CheckBox columns and for a lookup column
// without lookup settings.
QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    GridColumn* column = columnOf(index);
    if (!column)
        return nullptr;
    const GridColumnSpec& definition = column->definition();
    // createEditor is const, but the lambdas must emit commitData, a signal of the non-const
    // delegate.
    auto* self = const_cast<GridItemDelegate*>(this);
    // A persistent index follows its row when rows move and turns invalid when the row is removed;
    // every lambda below checks it before use.
    const QPersistentModelIndex cell(index);
    switch (definition.editor) {
    case GridEditorKind::Text: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // textEdited fires only on typing, so text loaded by setEditorData is never changed.
        if (definition.upperCase)
            connect(edit, &QLineEdit::textEdited, edit,
                    [edit](const QString& text) { turnToUpperCase(edit, text); });
        return edit;
    }
    case GridEditorKind::ButtonEdit: {
        auto* edit = new GridButtonEditEditor(parent);
        edit->setTextReadOnly(definition.textReadOnly);
        edit->setUpperCase(definition.upperCase);
        // After the handler runs, the editor may have been destroyed; the QPointer is then null
        // and the reload is skipped.
        QPointer<GridButtonEditEditor> alive(edit);
        connect(edit, &GridButtonEditEditor::buttonClicked, this, [this, alive, column, cell] {
            if (!cell.isValid())
                return;
            grid_->fireButtonClick(column, cell.row());
            // The handler wrote the row: show what it wrote.
            if (alive && cell.isValid())
                setEditorData(alive, cell);
        });
        return edit;
    }
    case GridEditorKind::Date: {
        auto* edit = new GridDateEditor(parent);
        // Immediate posting writes a date once it is whole; the digits on the way are no value.
        auto post = [self, edit] {
            if (self->grid_->immediatePost() && edit->typedDate().acceptable())
                emit self->commitData(edit);
        };
        connect(edit, &QLineEdit::textEdited, this, post);
        connect(edit, &GridDateEditor::datePicked, this, post);
        return edit;
    }
    case GridEditorKind::LookupCombo: {
        // The lookup settings come from the table model's column; without them the column opens no
        // editor.
        const auto& lookup = grid_->tableModel()->column(index.column()).lookup;
        if (!lookup)
            return nullptr;
        auto* combo = new GridLookupComboEditor(lookup.get(), parent);
        connect(combo, &GridLookupComboEditor::aboutToPopup, this, [column] {
            if (column->onInitPopup)
                guarded([&] { column->onInitPopup(); });
        });
        QPointer<GridLookupComboEditor> alive(combo);
        // With immediate posting, the chosen key is committed (validated, written and accepted)
        // before onCloseUp runs.
        connect(combo, &GridLookupComboEditor::closedUp, this, [self, alive, column, cell] {
            if (!alive || !cell.isValid())
                return;
            if (self->grid_->immediatePost())
                emit self->commitData(alive);
            if (column->onCloseUp) {
                // Read before the handler runs, from an editor already checked to be alive.
                const GridValue key = alive->currentKey();
                guarded([&] { column->onCloseUp(cell.row(), key); });
            }
        });
        return combo;
    }
    case GridEditorKind::None:
    case GridEditorKind::CheckBox:
        break;
    }
    return nullptr;
}

// Text editors get the raw stored value, but the button edit gets the display text, which
// setModelData compares against to detect an untouched cell.
void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    GridColumn* column = columnOf(index);
    if (!column)
        return;
    const auto* model = grid_->tableModel();
    switch (column->editorKind()) {
    case GridEditorKind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(
                QString::fromStdString(model->valueAt(index.row(), index.column()).toText()));
        break;
    case GridEditorKind::ButtonEdit:
        if (auto* edit = qobject_cast<GridButtonEditEditor*>(editor))
            edit->setText(model->displayTextAt(index.row(), index.column()));
        break;
    case GridEditorKind::Date:
        if (auto* edit = qobject_cast<GridDateEditor*>(editor)) {
            // Blocks textEdited and datePicked while loading, so the immediate-post lambda does
            // not commit the loaded date.
            const QSignalBlocker quiet(edit); // loading is no change to post
            edit->setDateOrNull(dateOf(model->valueAt(index.row(), index.column())));
        }
        break;
    case GridEditorKind::LookupCombo:
        if (auto* combo = qobject_cast<GridLookupComboEditor*>(editor))
            combo->setCurrentKey(model->valueAt(index.row(), index.column()));
        break;
    default:
        break;
    }
}

// Does nothing while another commit is running (committing_), so a commit started from inside a
// handler is ignored.
void GridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                    const QModelIndex& index) const {
    GridColumn* column = columnOf(index);
    if (!column || committing_ || !index.isValid())
        return;
    auto* model = grid_->tableModel();
    const int row = index.row();
    GridValue value;
    switch (column->editorKind()) {
    case GridEditorKind::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            value = valueFromText(edit->text(), fieldTypeOf(model, index.column()));
        break;
    case GridEditorKind::ButtonEdit:
        if (auto* edit = qobject_cast<GridButtonEditEditor*>(editor)) {
            // A read-only text button edit is written only through its search handler.
            if (column->definition().textReadOnly)
                return; // only the search writes such a column
            // Leaving the cell without typing writes nothing, even when the display text differs
            // from the stored value it stands for.
            if (edit->text() == model->displayTextAt(row, index.column()))
                return;
            value = valueFromText(edit->text(), fieldTypeOf(model, index.column()));
        }
        break;
    case GridEditorKind::Date:
        if (auto* edit = qobject_cast<GridDateEditor*>(editor)) {
            // A date typed in part is reported through guarded as a conversion error, and nothing
            // is written.
            if (const QString why = refusal(edit); !why.isEmpty()) {
                // Never a date other than the one typed: the row keeps its value.
                guarded([&] { throw dataset::ConversionError(why.toStdString()); });
                return;
            }
            // The same day is no change, however the row holds it.
            if (edit->dateOrNull() == dateOf(model->valueAt(row, index.column())))
                return;
            value = dateValue(edit->dateOrNull());
        }
        break;
    case GridEditorKind::LookupCombo:
        if (auto* combo = qobject_cast<GridLookupComboEditor*>(editor))
            value = combo->currentKey();
        break;
    default:
        return;
    }
    // An equal value skips validation and writing, so picking the same lookup key again does not
    // put the row into editing.
    if (value == model->valueAt(row, index.column()))
        return; // nothing changed: no validation, and the row does not enter editing

    // Set before any handler runs; while it is set, eventFilter swallows the editor's FocusOut and
    // Hide, so a dialog opened by onValidate does not close the editor.
    committing_ = true;
    // Cleared first and set only when onAccepted moves the current cell, so an earlier commit's
    // choice never carries over.
    grid_->setCellChosenByHandler(false);
    guarded([&] {
        try {
            if (column->onValidate)
                column->onValidate(row, value);
        } catch (const dataset::Abort&) {
            committing_ = false;
            return; // refused: nothing is written
        }
        model->writeValue(row, index.column(), value);
        if (column->onAccepted) {
            const QModelIndex before = grid_->currentIndex();
            column->onAccepted(row, value);
            // Comparing the current index before and after detects that the handler moved the
            // focused cell, which the grid's closeEditor then keeps.
            if (grid_->currentIndex() != before)
                grid_->setCellChosenByHandler(true);
        }
    });
    committing_ = false;
}

// An empty result means the editor is not a date editor or its content can be written; otherwise
// it is the date's problem text, built from what is displayed.
QString GridItemDelegate::refusal(QWidget* editor) const {
    if (auto* edit = qobject_cast<GridDateEditor*>(editor)) {
        const TypedDate typed = edit->typedDate();
        if (!typed.acceptable())
            return typed.problem(edit->displayText());
    }
    return {};
}

void GridItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    // option.rect comes from the grid's visualRect, so the editor of a fixed column opens where
    // the fixed band shows it, not where it would have scrolled.
    editor->setGeometry(option.rect);
}

// Runs only for editable check box columns. Any display text other than checkedValue counts as
// unchecked: with "1"/"0", "1" writes "0", while "0", empty or any other text writes "1". The
// value is written at once as text, whatever immediatePost says.
void GridItemDelegate::toggleCheckBox(const QModelIndex& index) const {
    GridColumn* column = columnOf(index);
    if (!column || column->editorKind() != GridEditorKind::CheckBox || !column->isEditable())
        return;
    auto* model = grid_->tableModel();
    const int row = index.row();
    const bool checked =
        model->displayTextAt(row, index.column()) == column->definition().checkedValue;
    const GridValue newValue(
        (checked ? column->definition().uncheckedValue : column->definition().checkedValue)
            .toStdString());
    guarded([&] {
        model->writeValue(row, index.column(), newValue);
        if (column->onCheckToggled)
            column->onCheckToggled(row, newValue);
    });
}

bool GridItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    GridColumn* column = columnOf(index);
    // Columns other than check boxes get the default event handling.
    if (!column || column->editorKind() != GridEditorKind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Swallows every event on a check box while the grid is locked, so nothing toggles during an
    // update.
    if (grid_->isLocked())
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only on the focused row: a press on another row may have been refused (failed post).
        if (mouse->button() != Qt::LeftButton ||
            !option.rect.contains(mouse->position().toPoint()) ||
            grid_->currentIndex().row() != index.row())
            return false;
        toggleCheckBox(index);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the press and release already toggled
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Space and Select toggle; any other key returns false and is left to the view.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        toggleCheckBox(index);
        return true;
    }
    default:
        return false;
    }
}

bool GridItemDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    // Swallowing these keeps the base filter from committing and closing the editor in the middle
    // of the running commit.
    if (committing_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        return true; // a dialog of a validation handler took the focus: the commit is running
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool leaves = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                            key == Qt::Key_Backtab;
        // Only keys that leave the cell are checked; Escape still cancels a date typed in part.
        if (leaves) {
            // A value that cannot be written keeps its editor open, with the reason.
            if (const QString why = refusal(editor); !why.isEmpty()) {
                // The error shows the reason and the key is swallowed, so the editor stays open
                // with its text.
                guarded([&] { throw dataset::ConversionError(why.toStdString()); });
                return true;
            }
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on like Tab.
            emit commitData(editor);
            // Enter is handled like Tab: commit, then close with EditNextItem, leaving the choice
            // of the next cell to the grid.
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    // Returning false skips the base filter's commit and close on focus loss when a modal window
    // took the focus from the editor.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
        QApplication::activeModalWidget())
        return false; // a search dialog opened from the editor: the editor stays open
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridItemDelegate::paintCheckBox(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Painted by hand instead of by the base delegate: the background comes from initStyleOption
    // or the selection highlight, and the indicator is centred in the cell.
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(opt.rect, opt.backgroundBrush);
    else if (opt.state & QStyle::State_Selected)
        painter->fillRect(opt.rect, opt.palette.highlight());
    QStyleOptionButton box;
    // The indicator is always drawn enabled, even for columns that cannot be edited.
    box.state = QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
    // Example: a 13×13 indicator in QRect(0,0,100,20), whose centre() is (49,9), gets its top-left
    // at (43,3).
    box.rect = QRect(opt.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2),
                     indicator.size());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}

void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    GridColumn* column = columnOf(index);
    const QueryTableModel* model = grid_->tableModel();
    // One run of the cell-style callback per painted cell.
    const CellStyle style = model->cellStyle(index.row(), index.column());
    struct Loan {
        const QueryTableModel* model;
        ~Loan() { model->lendPaintStyle(nullptr); }
    } loan{model};
    model->lendPaintStyle(&style);

    // Painted after the style is lent, so initStyleOption inside paintCheckBox sees the callback's
    // colours.
    if (column && column->editorKind() == GridEditorKind::CheckBox) {
        paintCheckBox(painter, option, index);
        return;
    }
    // Without callback colours the default painting is kept, selection highlight included.
    if (!style.background.isValid() && !style.textColor.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell-style callback decides the colours, the focused row's included.
    QStyleOptionViewItem opt = option;
    if (style.background.isValid()) {
        painter->fillRect(opt.rect, style.background);
        // Clearing Selected keeps the highlight from covering the callback's background, so the
        // focused row shows the callback's colour.
        opt.state &= ~QStyle::State_Selected;
    }
    if (style.textColor.isValid()) {
        opt.palette.setColor(QPalette::Text, style.textColor);
        // HighlightedText is set too, so the text colour holds on a selected cell whose background
        // the callback left alone.
        opt.palette.setColor(QPalette::HighlightedText, style.textColor);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

} // namespace vorna::ui
