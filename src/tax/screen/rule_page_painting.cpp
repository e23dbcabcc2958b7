// Colours of the rule grid's cells: expired rules in the legend's red, the keys a level leaves
// out in grey, read-only cells near white, the focused row white on navy.
#include "tax/screen/rule_page.h"

#include "platform/dataset/query.h"
#include "platform/ui/banded_grid.h"

#include <QFrame>

namespace vorna::tax {
namespace {

const QColor kNavy(0x00, 0x00, 0x80);      // 8388608 as the platform stores it (BGR)
const QColor kKeyGrey(0xF0, 0xF0, 0xF0);   // 15790320
const QColor kNearWhite(0xFB, 0xFB, 0xFB); // 16514043

} // namespace

void RulePage::paintCell(int row, const ui::GridColumn& column, ui::CellStyle& style) const {
    style.textColor = Qt::black;
    const int expired = query_->fieldIndex(field::Expirada);
    if (expired >= 0 && query_->displayTextAt(row, expired).trimmed() == "1")
        style.textColor =
            legendSquare ? legendSquare->palette().color(QPalette::WindowText) : QColor(Qt::red);
    if (grid_->focusedRow() == row) {
        style.background = kNavy;
        style.textColor = Qt::white;
        return;
    }
    const int nivelIndex = query_->fieldIndex(field::Nivel);
    const engine::Value nivel = query_->valueAt(row, nivelIndex);
    const qint64 level = nivel.isNull() ? 0 : nivel.toInt();
    const QString name = column.objectName().mid(tax_.viewName.size());
    bool grey = false;
    if (name == "NIVEL")
        grey = true;
    else if (name == "DESCRICAO_REGRA_NIVEL")
        grey = level != 7;
    else if (name == "UF_DESTINO")
        grey = level >= tax_.ufGreyFrom;
    else if (name == "MUNICIPIO_DESTINO")
        grey = level >= tax_.municipioGreyFrom;
    else if (name == "ID_CNAE")
        grey = tax_.cnaeGreyLevels.contains(static_cast<int>(level));
    else if (name == "ID_CLASSIFICACAO_FISCAL")
        grey = level >= tax_.ncmGreyFrom;
    if (grey)
        style.background = kKeyGrey;
    else if (!column.isEditable())
        style.background = kNearWhite;
}

} // namespace vorna::tax
